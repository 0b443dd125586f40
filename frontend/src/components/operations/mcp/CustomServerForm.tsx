// A server of the user's own: "Add and start" is the user's approval of exactly this command,
// these arguments and this environment.
import { useState } from "react";
import { addCustomMcpServer } from "../../../gateway/mcp-runtime";
import {
  CUSTOM_SERVER_DEFAULTS,
  parseCustomServer,
  type CustomServerFields,
} from "../custom-server-form";

const FIELDS: { key: keyof CustomServerFields; label: string; placeholder?: string }[] = [
  { key: "serverId", label: "Server id", placeholder: "server-id" },
  { key: "command", label: "Command", placeholder: "npx" },
  { key: "args", label: "Arguments (JSON list)" },
  { key: "env", label: "Environment (JSON object)" },
];

export function CustomServerForm() {
  const [open, setOpen] = useState(false);
  const [fields, setFields] = useState(CUSTOM_SERVER_DEFAULTS);
  const [error, setError] = useState<string | null>(null);
  if (!open) {
    return (
      <button type="button" className="qv-button" onClick={() => setOpen(true)}>
        Custom server
      </button>
    );
  }
  const addAndStart = () => {
    const parsed = parseCustomServer(fields);
    if ("error" in parsed) {
      setError(parsed.error);
      return;
    }
    // The gateway's answer arrives through the store; the form keeps its values.
    void addCustomMcpServer(parsed.config);
    setError(null);
  };
  return (
    <div className="qv-ops-custom" role="group" aria-label="Custom server">
      <div className="qv-ops-toolbar">
        <h4 className="qv-ops-subtitle">Custom server</h4>
        <span className="qv-ops-spacer" />
        <button type="button" className="qv-button" onClick={() => setOpen(false)}>
          Close
        </button>
      </div>
      {FIELDS.map(({ key, label, placeholder }) => (
        <label key={key} className="qv-ops-field">
          <span>{label}</span>
          <input
            className="qv-ops-input"
            value={fields[key]}
            spellCheck={false}
            {...(placeholder !== undefined ? { placeholder } : {})}
            onChange={(event) => setFields({ ...fields, [key]: event.target.value })}
          />
        </label>
      ))}
      {error !== null && (
        <p className="qv-ops-error" role="alert">
          {error}
        </p>
      )}
      <button type="button" className="qv-button qv-button--primary" onClick={addAndStart}>
        Add and start
      </button>
    </div>
  );
}
