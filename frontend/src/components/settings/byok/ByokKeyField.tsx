import { useId } from "react";
import type { ByokPanelModel } from "./use-byok-panel";

/** The masked preview a stored credential is shown by: never the key itself. */
export function storedPlaceholder(masked: string | undefined): string {
  return `Stored: ${masked ?? "••••"}`;
}

/** The shown provider's API key: typed once, then only the gateway's masked preview. */
export function ByokKeyField({ panel }: { panel: ByokPanelModel }) {
  const id = useId();
  const { meta, config, hasKey, signedIn, fields, usageMode, tab, activeProvider } = panel;
  const saving = panel.status.key === "loading";
  const masked = config?.masked;
  return (
    <form
      className="qv-byok__block"
      onSubmit={(event) => {
        event.preventDefault();
        void panel.actions.saveKey();
      }}
    >
      <label htmlFor={id} className="qv-byok__label">
        API key for {meta.label}
      </label>
      <div className="qv-byok__row">
        <input
          id={id}
          type="password"
          className="qv-input"
          autoComplete="off"
          spellCheck={false}
          placeholder={hasKey ? storedPlaceholder(masked) : "Paste API key"}
          disabled={!signedIn || saving}
          value={fields.keyInput}
          onChange={(event) => fields.setKeyInput(event.target.value)}
        />
        <button
          type="submit"
          className="qv-button qv-button--primary"
          disabled={!signedIn || fields.keyInput.trim() === "" || saving}
        >
          {saving ? "Saving…" : hasKey ? "Replace key" : "Save key"}
        </button>
        {hasKey && (
          <button
            type="button"
            className="qv-button"
            disabled={!signedIn || saving}
            onClick={() => void panel.actions.deleteKey()}
          >
            Delete
          </button>
        )}
      </div>
      <p className="qv-settings__note" data-testid="byok-key-status">
        {hasKey
          ? `Configured${masked !== undefined ? ` · ${masked}` : ""} · stored encrypted on the gateway. Never displayed in plaintext after save.${usageMode === "BYOK" && tab === activeProvider ? " · active for outgoing requests." : ""}`
          : `No key stored for ${meta.label} yet.`}
      </p>
    </form>
  );
}
