import { isMultiFieldByokProviderId, type UsageMode } from "@quorvantel/shared";
import { ByokAdvancedFields } from "./ByokAdvancedFields";
import { ByokKeyField } from "./ByokKeyField";
import { ByokModelField } from "./ByokModelField";
import { ByokProviderTabs } from "./ByokProviderTabs";
import { providerMeta } from "./byok-panel-rules";
import { MultiFieldByokForm } from "./MultiFieldByokForm";
import { useByokPanel, type ByokPanelModel } from "./use-byok-panel";
import "./Byok.css";

const MODES: readonly { mode: UsageMode; label: string }[] = [
  { mode: "SAAS", label: "Quorvantel managed" },
  { mode: "BYOK", label: "Bring your own key" },
];

function ModeSection({ panel }: { panel: ByokPanelModel }) {
  const { usageMode, activeProvider, configs } = panel;
  const disabled = !panel.signedIn || panel.status.mode === "loading";
  const activeLabel = activeProvider === null ? null : providerMeta(activeProvider).label;
  const activeHasKey = activeProvider !== null && configs[activeProvider]?.hasKey === true;
  return (
    <div className="qv-byok__block">
      <span className="qv-settings__caption">Mode</span>
      <div className="qv-byok__modes" role="radiogroup" aria-label="Usage mode">
        {MODES.map(({ mode, label }) => (
          <label key={mode} className="qv-byok__mode">
            <input
              type="radio"
              name="qv-byok-usage-mode"
              value={mode}
              checked={usageMode === mode}
              disabled={disabled}
              onChange={() => void panel.actions.changeMode(mode)}
            />
            {label}
          </label>
        ))}
      </div>
      <p className="qv-settings__note">
        {usageMode === "BYOK"
          ? "Requests use your provider key. Gateway resolves the encrypted key on send — no plaintext leaves this device after save."
          : "Requests use Quorvantel-managed credentials and your prepaid balance."}
      </p>
      {usageMode === "BYOK" && activeLabel !== null && !activeHasKey && (
        <div className="qv-byok__alert" role="alert">
          <strong>BYOK active for {activeLabel} but no key stored.</strong> Sending a message will
          fail with <code>BYOK_NO_KEY</code> until you save a key below. Switch tabs to{" "}
          {activeLabel} and paste your API key.
        </div>
      )}
    </div>
  );
}

/** Managed use or the user's own key: the provider, its key or credential, model and tests. */
export function ByokPanel() {
  const panel = useByokPanel();
  return (
    <div className="qv-byok">
      <ModeSection panel={panel} />
      {panel.usageMode === "BYOK" && (
        <>
          <ByokProviderTabs panel={panel} />
          {isMultiFieldByokProviderId(panel.tab) ? (
            <MultiFieldByokForm
              key={panel.tab}
              provider={panel.tab}
              label={panel.meta.label}
              config={panel.config}
              disabled={!panel.signedIn || panel.status.key === "loading"}
              busy={panel.status.key === "loading"}
              onSave={panel.actions.saveMultiField}
            />
          ) : (
            <>
              <ByokKeyField panel={panel} />
              <ByokAdvancedFields panel={panel} />
              <ByokModelField panel={panel} />
            </>
          )}
        </>
      )}
      {panel.error !== null && (
        <div className="qv-byok__error" role="alert">
          {panel.error}
        </div>
      )}
    </div>
  );
}
