import { useId } from "react";
import { modelHealthKey, useByokStore } from "../../../stores/byok-store";
import { ModelFailureAlert, ModelHealthRow } from "./ModelHealthRow";
import type { ByokPanelModel } from "./use-byok-panel";
import { useNow } from "./use-now";

/** The model BYOK requests use, and live tests of it and of every option. */
export function ByokModelField({ panel }: { panel: ByokPanelModel }) {
  const id = useId();
  const { meta, fields, options, signedIn, hasKey, tab, activeProvider, modelHealth } = panel;
  // With options the drop-down shows the first one while the field is blank: that is the model.
  const shown = fields.modelInput.trim() !== "" ? fields.modelInput.trim() : (options[0] ?? "");
  const entry = shown === "" ? undefined : modelHealth[modelHealthKey(tab, shown)];
  // A model typed before the discovery stays the choice, also when the provider did not list it.
  const listed = options.includes(shown) || shown === "" ? options : [shown, ...options];
  const testing = panel.testing.has(modelHealthKey(tab, shown));
  const testingAll = panel.status.testAll === "loading";
  const now = useNow();
  return (
    <div className="qv-byok__block">
      <label htmlFor={id} className="qv-byok__label">
        BYOK model for {meta.label}
      </label>
      <div className="qv-byok__row">
        {options.length > 0 ? (
          <select
            id={id}
            className="qv-input"
            aria-label="BYOK model"
            value={shown}
            onChange={(event) => panel.actions.chooseModel(event.target.value)}
          >
            {listed.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        ) : (
          <input
            id={id}
            type="text"
            className="qv-input"
            placeholder={meta.defaultModel ?? "Provider model ID"}
            value={fields.modelInput}
            onChange={(event) => fields.setModelInput(event.target.value)}
          />
        )}
        <button type="button" className="qv-button" onClick={panel.actions.saveModel}>
          Save model
        </button>
        <button
          type="button"
          className="qv-button"
          disabled={!signedIn || !hasKey || shown === "" || testing}
          title={
            hasKey
              ? "Send a tiny ping to confirm the proxy can actually serve this model"
              : "Save a key first"
          }
          onClick={() => void panel.actions.runVerify(shown)}
        >
          {testing ? "Testing…" : "Test"}
        </button>
        <button
          type="button"
          className="qv-button"
          disabled={!signedIn || !hasKey || options.length === 0 || testingAll}
          title={hasKey ? `Test all ${options.length} model(s) sequentially` : "Save a key first"}
          onClick={() => void panel.actions.testAll()}
        >
          {testingAll ? "Testing all…" : "Test all"}
        </button>
      </div>
      {entry !== undefined && (
        <ModelHealthRow
          model={shown}
          entry={entry}
          now={now}
          onClear={() => useByokStore.getState().clearModelHealth(tab, shown)}
        />
      )}
      {entry !== undefined && tab === activeProvider && <ModelFailureAlert entry={entry} />}
      <p className="qv-settings__note">
        {tab === activeProvider
          ? "This model is used for outgoing BYOK requests and appears in the desktop model picker while BYOK is active."
          : "Select this provider as active before sending with this model."}
        {options.length > 0 &&
          " Models discovered from the provider are available in this dropdown."}
      </p>
    </div>
  );
}
