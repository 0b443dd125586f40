import { useState, type ReactNode } from "react";
import type { CustomModeDraft } from "../../stores/custom-modes-store";
import {
  customModeFieldError,
  draftFromFields,
  fieldsFrom,
  type CustomModeFields,
} from "./custom-mode-form";
import { ModeDialog } from "./ModeDialog";

type TextField = Exclude<keyof CustomModeFields, "isPublic">;

/** The text fields in display order, with their labels and placeholders. */
const TEXT_FIELDS: { key: TextField; label: string; placeholder: string; long?: boolean }[] = [
  { key: "name", label: "Name", placeholder: "Reviewer" },
  { key: "icon", label: "Icon", placeholder: "eye" },
  {
    key: "description",
    label: "Description",
    placeholder: "Review code before suggesting changes.",
  },
  { key: "preferredModel", label: "Preferred model", placeholder: "claude-sonnet-4-6" },
  { key: "temperature", label: "Temperature", placeholder: "0.2" },
  { key: "maxTokens", label: "Max tokens", placeholder: "4096" },
  {
    key: "systemPrompt",
    label: "System prompt",
    placeholder: "Review code carefully and explain risks before suggesting changes.",
    long: true,
  },
  { key: "allowedTools", label: "Allowed tools", placeholder: "read_file, list_files" },
  { key: "deniedTools", label: "Denied tools", placeholder: "execute_command" },
  { key: "autoApprove", label: "Auto-approve tools", placeholder: "read_file" },
];

/** Creates or edits a mode, or reviews a generated draft before it is saved. */
export function CustomModeEditor({
  initial,
  editing,
  title,
  subtitle,
  saveLabel,
  showPublic = true,
  saving,
  error,
  onSave,
  onCancel,
}: {
  /** The mode or draft the fields start from; none for a new mode. */
  initial: CustomModeDraft | null;
  /** An existing mode is being changed (the default texts say "Update"). */
  editing: boolean;
  title?: string;
  subtitle?: string;
  saveLabel?: string;
  showPublic?: boolean;
  saving: boolean;
  /** The panel's error, shown when every check passes. */
  error: string | null;
  onSave: (draft: CustomModeDraft) => void;
  onCancel: () => void;
}) {
  const [fields, setFields] = useState(() => fieldsFrom(initial));
  // Checks run from the first save on.
  const [checked, setChecked] = useState(false);
  const failing = checked ? customModeFieldError(fields) : null;

  const save = () => {
    setChecked(true);
    if (customModeFieldError(fields) !== null) return;
    onSave(draftFromFields(fields));
  };
  const field = (key: TextField, label: string, placeholder: string, long = false): ReactNode => {
    const props = {
      value: fields[key],
      placeholder,
      disabled: saving,
      autoFocus: key === "name",
      onChange: (event: { target: { value: string } }) =>
        setFields({ ...fields, [key]: event.target.value }),
    };
    return (
      <label key={key} className="qv-mode-form__field">
        <span>{label}</span>
        {long ? <textarea rows={5} {...props} /> : <input type="text" {...props} />}
      </label>
    );
  };

  return (
    <ModeDialog
      title={title ?? (initial !== null && editing ? `Edit ${initial.name}` : "Create custom mode")}
      subtitle={subtitle ?? "Behavior override for Desktop Chat and Agent requests."}
      closeLabel="Close custom mode editor"
      closeDisabled={saving}
      onClose={onCancel}
    >
      <form
        className="qv-mode-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        {TEXT_FIELDS.map(({ key, label, placeholder, long }) =>
          field(key, label, placeholder, long),
        )}
        {showPublic && (
          <label className="qv-mode-form__check">
            <input
              type="checkbox"
              checked={fields.isPublic}
              disabled={saving}
              onChange={(event) => setFields({ ...fields, isPublic: event.target.checked })}
            />
            <span>Publish publicly after save</span>
          </label>
        )}
        <footer className="qv-modal__actions qv-mode-form__footer">
          {(failing ?? error) !== null && (
            <p className="qv-mode-form__error" role="alert">
              {failing ?? error}
            </p>
          )}
          <button type="button" disabled={saving} onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" disabled={saving}>
            {saving ? "Saving…" : (saveLabel ?? (editing ? "Update mode" : "Create mode"))}
          </button>
        </footer>
      </form>
    </ModeDialog>
  );
}
