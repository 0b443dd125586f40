import { useEffect, useRef, useState } from "react";
import { customModeRequests } from "../../gateway/custom-mode-requests";
import { failureText } from "../../lib/failure-text";
import { useConnectionStore } from "../../stores/connection-store";
import {
  activeCustomMode,
  useCustomModesStore,
  type CustomModeDefinition,
  type CustomModeDraft,
} from "../../stores/custom-modes-store";
import { CustomModeEditor } from "./CustomModeEditor";
import { CustomModeGenerator } from "./CustomModeGenerator";
import "./CustomModesPanel.css";

/** Hands a request over; a failure ends `onFailure`'s busy marks and shows the error. */
async function handOver(
  request: Promise<void>,
  fallback: string,
  onFailure: () => void = () => undefined,
): Promise<boolean> {
  try {
    await request;
    return true;
  } catch (error) {
    onFailure();
    useCustomModesStore.getState().setError(failureText(error, fallback));
    return false;
  }
}

/** Asks for the list once per connection; a lost connection re-arms the request. */
function useModeListRequest(connected: boolean): void {
  const requested = useRef(false);
  useEffect(() => {
    const modes = useCustomModesStore.getState();
    if (!connected) {
      requested.current = false;
      modes.setLoading(false);
      modes.setGenerating(false);
      return;
    }
    if (requested.current) return;
    requested.current = true;
    modes.setLoading(true);
    modes.setError(null);
    void handOver(customModeRequests.list(), "Could not load custom modes.", () => {
      requested.current = false;
      useCustomModesStore.getState().setLoading(false);
    });
  }, [connected]);
}

function statusLine(
  error: string | null,
  generating: boolean,
  draft: CustomModeDraft | null,
  active: CustomModeDefinition | null,
): string {
  if (error !== null) return error;
  if (generating) return "Generating an AI custom-mode draft for this desktop session…";
  if (draft !== null) return `Draft ready: ${draft.name}. Review it before saving.`;
  if (active !== null) {
    return `${active.name}: ${active.description || "Custom behavior override active for Chat and Agent."}`;
  }
  return "Optional behavior override applied on top of Chat and Agent requests.";
}

function kindLine(
  draft: CustomModeDraft | null,
  active: CustomModeDefinition | null,
): string | null {
  if (draft !== null) return "AI-generated draft";
  if (active === null) return null;
  return `${active.isBuiltIn ? "Built-in" : "User mode"} · ${active.isPublic ? "Public" : "Private"}`;
}

function usageSubtitle(usage: { inputTokens: number; outputTokens: number } | null): string {
  const base = "Review and edit the AI-generated draft before saving it as a private custom mode.";
  return usage === null
    ? base
    : `${base} ${usage.inputTokens} in / ${usage.outputTokens} out tokens.`;
}

type EditorState = { mode: CustomModeDefinition | null } | null;

/** The "Custom Modes" section of the settings page. */
export function CustomModesPanel() {
  const connected = useConnectionStore((state) => state.status === "connected");
  const { loading, switching, generating, error, modes, generatedDraft, generatedUsage } =
    useCustomModesStore();
  const active = useCustomModesStore(activeCustomMode);
  const [editor, setEditor] = useState<EditorState>(null);
  const [generatorOpen, setGeneratorOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [draftSaving, setDraftSaving] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  useModeListRequest(connected);

  // An arriving error ends the saving and cancelling marks; so does the draft going away.
  const [seen, setSeen] = useState({ error, generatedDraft });
  if (seen.error !== error || seen.generatedDraft !== generatedDraft) {
    setSeen({ error, generatedDraft });
    if (error !== null && seen.error !== error) {
      setSaving(false);
      setDraftSaving(false);
      setCancelling(false);
    }
    if (generatedDraft === null) {
      setDraftSaving(false);
      setCancelling(false);
    }
    // A draft that arrives replaces the generator with its review.
    if (generatedDraft !== null) setGeneratorOpen(false);
  }

  const store = () => useCustomModesStore.getState();
  const chooseMode = (id: string) => {
    if (id === "") {
      store().clearActiveMode();
      return;
    }
    store().setSwitching(true);
    store().setError(null);
    void handOver(customModeRequests.switchTo(id), "Could not switch custom mode.", () =>
      store().setSwitching(false),
    );
  };
  const saveMode = async (draft: CustomModeDraft) => {
    setSaving(true);
    store().setError(null);
    const target = editor?.mode ?? null;
    const request =
      target !== null
        ? customModeRequests.update(target.id, draft)
        : customModeRequests.create(draft);
    if (await handOver(request, "Could not save custom mode.")) setEditor(null);
    setSaving(false);
  };
  const generate = async (description: string, model: string | undefined) => {
    store().clearGeneratedDraft();
    store().setGenerating(true);
    store().setError(null);
    const sent = await handOver(
      customModeRequests.generate(description, model),
      "Could not generate custom mode.",
      () => store().setGenerating(false),
    );
    if (sent) setGeneratorOpen(false);
  };
  const confirmDraft = (draft: CustomModeDraft) => {
    setDraftSaving(true);
    store().setError(null);
    void handOver(
      customModeRequests.confirmGenerated(draft),
      "Could not save generated mode.",
      () => setDraftSaving(false),
    );
  };
  const cancelGeneration = () => {
    const { generating: running, generatedDraft: held } = store();
    if (!running && held === null) {
      store().clearGeneratedDraft();
      return;
    }
    setCancelling(true);
    store().setError(null);
    void handOver(customModeRequests.cancelGenerated(), "Could not cancel generated mode.", () =>
      setCancelling(false),
    );
  };
  const removeActive = () => {
    if (active === null || !window.confirm(`Delete "${active.name}"?`)) return;
    void handOver(customModeRequests.remove(active.id), "Could not delete custom mode.");
  };

  const draftHeld = generatedDraft !== null;
  const userOwned = active !== null && !active.isBuiltIn;
  const kind = kindLine(generatedDraft, active);
  return (
    <section className="qv-custom-modes" aria-label="Custom modes">
      <select
        aria-label="Active custom mode"
        className="qv-custom-modes__list"
        value={active?.id ?? ""}
        title={error ?? undefined}
        disabled={!connected || loading || switching}
        onChange={(event) => chooseMode(event.target.value)}
      >
        <option value="">{loading ? "Loading modes…" : "Default behavior"}</option>
        {modes.map((mode) => (
          <option key={mode.id} value={mode.id}>
            {mode.isBuiltIn ? `${mode.name} (built-in)` : mode.name}
          </option>
        ))}
      </select>
      <div className="qv-custom-modes__buttons">
        <button
          type="button"
          disabled={generating || draftHeld}
          onClick={() => setEditor({ mode: null })}
        >
          New
        </button>
        <button
          type="button"
          disabled={!connected || editor !== null || draftHeld}
          onClick={() => setGeneratorOpen(true)}
        >
          Generate
        </button>
        <button type="button" disabled={!userOwned} onClick={() => setEditor({ mode: active })}>
          Edit
        </button>
        <button
          type="button"
          disabled={active === null}
          onClick={() => {
            if (active !== null) {
              void handOver(
                customModeRequests.duplicate(active.id),
                "Could not duplicate custom mode.",
              );
            }
          }}
        >
          Duplicate
        </button>
        <button
          type="button"
          disabled={!userOwned || active.isPublic}
          onClick={() => {
            if (active !== null) {
              void handOver(
                customModeRequests.publish(active.id),
                "Could not publish custom mode.",
              );
            }
          }}
        >
          Publish
        </button>
        {generating && (
          <button type="button" disabled={cancelling} onClick={cancelGeneration}>
            Cancel generate
          </button>
        )}
        <button type="button" disabled={!userOwned} onClick={removeActive}>
          Delete
        </button>
      </div>
      <p className="qv-custom-modes__status" role="status">
        {statusLine(error, generating, generatedDraft, active)}
      </p>
      {kind !== null && <p className="qv-custom-modes__kind">{kind}</p>}
      {editor !== null && (
        <CustomModeEditor
          initial={editor.mode}
          editing={editor.mode !== null}
          saving={saving}
          error={error}
          onSave={(draft) => void saveMode(draft)}
          onCancel={() => setEditor(null)}
        />
      )}
      {generatorOpen && !draftHeld && (
        <CustomModeGenerator
          generating={generating}
          error={error}
          onGenerate={(description, model) => void generate(description, model)}
          onCancel={() => setGeneratorOpen(false)}
        />
      )}
      {generatedDraft !== null && (
        <CustomModeEditor
          key="review"
          initial={generatedDraft}
          editing={false}
          title="Review AI-generated mode"
          subtitle={usageSubtitle(generatedUsage)}
          saveLabel="Create generated mode"
          showPublic={false}
          saving={draftSaving}
          error={error}
          onSave={confirmDraft}
          onCancel={cancelGeneration}
        />
      )}
    </section>
  );
}
