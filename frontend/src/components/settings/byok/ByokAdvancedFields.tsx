import { useId } from "react";
import type { ByokPanelModel } from "./use-byok-panel";

/** Base URL and custom headers of the shown provider, and discovering its models. */
export function ByokAdvancedFields({ panel }: { panel: ByokPanelModel }) {
  const urlId = useId();
  const headersId = useId();
  const { meta, fields, signedIn, hasKey } = panel;
  const discovering = panel.status.discovery === "loading";
  return (
    <details className="qv-byok__block qv-byok__advanced">
      <summary>Advanced — base URL &amp; headers</summary>
      <label htmlFor={urlId} className="qv-byok__label">
        Base URL
        {!meta.baseUrlOptional && <span className="qv-byok__required">·required</span>}
      </label>
      <input
        id={urlId}
        type="url"
        className="qv-input"
        placeholder={meta.defaultBaseUrl ?? "https://api.example.com/v1"}
        value={fields.baseUrlInput}
        onChange={(event) => fields.setBaseUrlInput(event.target.value)}
      />
      <p className="qv-settings__note">
        {meta.baseUrlOptional
          ? "Leave empty to use the provider default."
          : "Required for OpenAI-compatible endpoints."}
      </p>
      <label htmlFor={headersId} className="qv-byok__label">
        Custom headers (JSON)
      </label>
      <textarea
        id={headersId}
        rows={3}
        className="qv-input qv-input--mono"
        spellCheck={false}
        placeholder='{"X-Custom":"value"}'
        value={fields.headersInput}
        onChange={(event) => fields.setHeadersInput(event.target.value)}
      />
      <div className="qv-byok__row">
        <button type="button" className="qv-button" onClick={panel.actions.saveAdvanced}>
          Save advanced config
        </button>
        <button
          type="button"
          className="qv-button"
          disabled={!signedIn || !hasKey || discovering}
          title={hasKey ? "Fetch available models from provider" : "Save a key first"}
          onClick={() => void panel.actions.discover()}
        >
          {discovering ? "Discovering…" : "Discover models"}
        </button>
      </div>
    </details>
  );
}
