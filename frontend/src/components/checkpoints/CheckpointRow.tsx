// One file checkpoint: its label and age, and its actions (revert, rename, delete), one at a
// time. An action only sends the request; the row changes when the gateway answers.
import { useState, type SyntheticEvent } from "react";
import { failureText } from "../../lib/failure-text";
import { runtimeActions } from "../../hooks/use-runtime-actions";
import { checkpointAge, type CheckpointEntry } from "../../lib/checkpoints/checkpoint-entry";
import { basename } from "../../lib/labels";

type RowAction = "revert" | "rename" | "delete";

const BUSY: Record<RowAction, string> = {
  revert: "Reverting…",
  rename: "Saving…",
  delete: "Deleting…",
};

function fileNameOf(entry: CheckpointEntry): string {
  return basename(entry.fileUri) || entry.fileUri;
}

export function checkpointLabel(entry: CheckpointEntry): string {
  return entry.name ?? fileNameOf(entry);
}

export function CheckpointRow({ entry, now }: { entry: CheckpointEntry; now: number }) {
  const label = checkpointLabel(entry);
  const [running, setRunning] = useState<RowAction | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [renaming, setRenaming] = useState(false);
  const [name, setName] = useState(label);

  const run = async (action: RowAction, send: () => Promise<void>): Promise<boolean> => {
    setRunning(action);
    setError(null);
    try {
      await send();
      return true;
    } catch (failure) {
      setError(failureText(failure, `Checkpoint ${action} failed`));
      return false;
    } finally {
      setRunning(null);
    }
  };

  const onDelete = () => {
    const question = `Delete checkpoint "${label}"? This removes it from the history list.`;
    if (!window.confirm(question)) return;
    void run("delete", () => runtimeActions.deleteCheckpoint(entry.id));
  };

  const onSave = async (event: SyntheticEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === "") return;
    if (await run("rename", () => runtimeActions.renameCheckpoint(entry.id, trimmed))) {
      setRenaming(false);
    }
  };

  const onRename = () => {
    setName(label);
    setRenaming(true);
  };

  const onCancel = () => {
    setName(label);
    setRenaming(false);
  };

  const busy = running !== null;
  const created = new Date(entry.createdAt).toLocaleString();
  return (
    <li
      className="qv-checkpoint"
      data-checkpoint-id={entry.id}
      data-reverted={entry.reverted === true}
      title={`${entry.fileUri}\nCreated ${created}`}
    >
      {renaming ? (
        <form className="qv-checkpoint__rename" onSubmit={(event) => void onSave(event)}>
          <input
            aria-label="Checkpoint name"
            value={name}
            onChange={(event) => setName(event.target.value)}
            disabled={busy}
          />
          <button type="submit" disabled={busy || name.trim() === ""}>
            {running === "rename" ? BUSY.rename : "Save"}
          </button>
          <button type="button" onClick={onCancel} disabled={busy}>
            Cancel
          </button>
        </form>
      ) : (
        <div className="qv-checkpoint__head">
          <span className="qv-checkpoint__label">{label}</span>
          {entry.reverted === true && <span className="qv-checkpoint__badge">Reverted</span>}
          <span className="qv-checkpoint__actions">
            <button
              type="button"
              onClick={() => void run("revert", () => runtimeActions.revertCheckpoint(entry.id))}
              disabled={busy || entry.reverted === true}
            >
              {running === "revert" ? BUSY.revert : "Revert"}
            </button>
            <button type="button" onClick={onRename} disabled={busy}>
              Rename
            </button>
            <button type="button" onClick={onDelete} disabled={busy}>
              {running === "delete" ? BUSY.delete : "Delete"}
            </button>
          </span>
        </div>
      )}
      <p className="qv-checkpoint__meta">
        {fileNameOf(entry)} · {checkpointAge(entry.createdAt, now)}
      </p>
      {error !== null && (
        <p className="qv-checkpoint__error" role="alert">
          {error}
        </p>
      )}
    </li>
  );
}
