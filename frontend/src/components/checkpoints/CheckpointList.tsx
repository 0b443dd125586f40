// The operations view's file checkpoints: snapshots of single workspace files that the gateway
// keeps, newest first, with a form to take one and per-row revert, rename and delete.
import { useEffect, useMemo, useState, type SyntheticEvent } from "react";
import { failureText } from "../../lib/failure-text";
import { workspaceIdOf, workspacePathOf } from "../../gateway/workspace-identity";
import { runtimeActions } from "../../hooks/use-runtime-actions";
import { optionalField } from "../../lib/json";
import { workspaceReadFile } from "../../lib/workspace-commands";
import { useCapability } from "../../stores/capability-store";
import { useCheckpointStore } from "../../stores/checkpoint-store";
import { useSessionStore } from "../../stores/session-store";
import { UnavailableState } from "../frame/UnavailableState";
import { CheckpointRow } from "./CheckpointRow";
import "./Checkpoints.css";

/** Ages are whole seconds and up; a tick this often keeps them near enough. */
const AGE_TICK_MS = 15_000;

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), AGE_TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function CreateForm({ root }: { root: string | null }) {
  const [path, setPath] = useState("");
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const onSubmit = async (event: SyntheticEvent) => {
    event.preventDefault();
    const fileUri = path.trim();
    if (root === null || fileUri === "") return;
    const trimmedName = name.trim();
    setCreating(true);
    setError(null);
    try {
      const content = await workspaceReadFile(root, fileUri);
      await runtimeActions.createCheckpoint(
        fileUri,
        content,
        trimmedName === "" ? undefined : trimmedName,
      );
      setPath("");
      setName("");
    } catch (failure) {
      // The fields stay as typed, so the user can try again.
      setError(failureText(failure, `Could not create checkpoint for ${fileUri}`));
    } finally {
      setCreating(false);
    }
  };

  const disabled = creating || root === null;
  return (
    <form className="qv-checkpoints__form" onSubmit={(event) => void onSubmit(event)}>
      <label>
        File path
        <input
          value={path}
          placeholder="src/app.ts"
          onChange={(event) => setPath(event.target.value)}
          disabled={disabled}
        />
      </label>
      <label>
        Name
        <input
          value={name}
          placeholder="Before refactor"
          onChange={(event) => setName(event.target.value)}
          disabled={disabled}
        />
      </label>
      <button type="submit" disabled={disabled || path.trim() === ""}>
        {creating ? "Creating…" : "Create checkpoint"}
      </button>
      {error !== null && (
        <p className="qv-checkpoints__error" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}

function AvailableList() {
  const workspace = useSessionStore((state) => state.workspace);
  const root = workspacePathOf(workspace);
  const workspaceId = workspaceIdOf(workspace);
  const checkpoints = useCheckpointStore((state) => state.checkpoints);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const now = useNow();

  useEffect(() => {
    // A refusal is already on the connection's error line.
    if (root !== null) runtimeActions.listCheckpoints().catch(() => undefined);
  }, [root]);

  const shown = useMemo(
    () =>
      checkpoints
        .filter((entry) => workspaceId === null || entry.workspaceId === workspaceId)
        .sort((a, b) => b.createdAt - a.createdAt),
    [checkpoints, workspaceId],
  );

  const onRefresh = async () => {
    setRefreshing(true);
    setError(null);
    try {
      await runtimeActions.listCheckpoints();
    } catch (failure) {
      setError(failureText(failure, "Checkpoint refresh failed"));
    } finally {
      setRefreshing(false);
    }
  };

  return (
    <section className="qv-checkpoints" aria-label="Checkpoints">
      <header className="qv-checkpoints__header">
        <h3>Checkpoints</h3>
        <button type="button" onClick={() => void onRefresh()} disabled={refreshing}>
          {refreshing ? "Refreshing…" : "Refresh"}
        </button>
      </header>
      <CreateForm root={root} />
      {error !== null && (
        <p className="qv-checkpoints__error" role="alert">
          {error}
        </p>
      )}
      {shown.length === 0 ? (
        <p className="qv-checkpoints__empty">No checkpoints for this workspace.</p>
      ) : (
        <ul className="qv-checkpoints__list">
          {shown.map((entry) => (
            <CheckpointRow key={entry.id} entry={entry} now={now} />
          ))}
        </ul>
      )}
    </section>
  );
}

export function CheckpointList() {
  const { available, reason } = useCapability("checkpoint");
  if (!available)
    return <UnavailableState title="Checkpoints" {...optionalField("reason", reason)} />;
  return <AvailableList />;
}
