import { useState } from "react";
import { generatorDescriptionError } from "./custom-mode-form";
import { ModeDialog } from "./ModeDialog";

/** Asks the gateway for a mode drafted from a description; the draft is reviewed afterwards. */
export function CustomModeGenerator({
  generating,
  error,
  onGenerate,
  onCancel,
}: {
  generating: boolean;
  /** The panel's error, shown when the description passes its check. */
  error: string | null;
  onGenerate: (description: string, model: string | undefined) => void;
  onCancel: () => void;
}) {
  const [description, setDescription] = useState("");
  const [model, setModel] = useState("");
  const [checked, setChecked] = useState(false);
  const failing = checked ? generatorDescriptionError(description) : null;
  const footer = failing ?? error;

  return (
    <ModeDialog
      title="Generate custom mode"
      subtitle="Describe the behavior you want and Quorvantel will draft the mode for review."
      closeLabel="Close custom mode generator"
      closeDisabled={generating}
      onClose={onCancel}
    >
      <form
        className="qv-mode-form"
        onSubmit={(event) => {
          event.preventDefault();
          setChecked(true);
          if (generatorDescriptionError(description) !== null) return;
          const trimmedModel = model.trim();
          onGenerate(description.trim(), trimmedModel === "" ? undefined : trimmedModel);
        }}
      >
        <label className="qv-mode-form__field">
          <span>Mode description</span>
          <textarea
            rows={5}
            value={description}
            autoFocus
            disabled={generating}
            placeholder="Example: A careful reviewer mode that only reads files, explains risks first, and suggests the smallest safe patch."
            onChange={(event) => setDescription(event.target.value)}
          />
        </label>
        <label className="qv-mode-form__field">
          <span>Model override (optional)</span>
          <input
            type="text"
            value={model}
            disabled={generating}
            placeholder="claude-sonnet-4-6"
            onChange={(event) => setModel(event.target.value)}
          />
        </label>
        <footer className="qv-modal__actions qv-mode-form__footer">
          {footer !== null && (
            <p className="qv-mode-form__error" role="alert">
              {footer}
            </p>
          )}
          <button type="button" disabled={generating} onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" disabled={generating}>
            {generating ? "Generating…" : "Generate draft"}
          </button>
        </footer>
      </form>
    </ModeDialog>
  );
}
