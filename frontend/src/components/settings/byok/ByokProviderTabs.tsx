import { BYOK_PROVIDERS, isKnownByokProvider } from "@quorvantel/shared";
import type { ByokPanelModel } from "./use-byok-panel";

function activationLabel(active: boolean, hasKey: boolean): string {
  if (active) return "Active BYOK provider";
  return hasKey ? "Use this provider for BYOK" : "Save a key to activate";
}

/** The provider tabs, the shown provider's hint and making it the active BYOK provider. */
export function ByokProviderTabs({ panel }: { panel: ByokPanelModel }) {
  const { tab, activeProvider, configs, meta, hasKey, managedProvider } = panel;
  const tabIsActive = tab === activeProvider;
  const canActivate = panel.signedIn && (tabIsActive || hasKey);
  const pickerDiffers = isKnownByokProvider(managedProvider) && managedProvider !== activeProvider;
  return (
    <div className="qv-byok__block">
      <div className="qv-byok__row">
        <span className="qv-settings__caption">Provider</span>
        <span className="qv-byok__side">
          Active for outgoing requests: {activeProvider ?? "— choose below —"}
        </span>
      </div>
      <div className="qv-byok__tabs" role="tablist" aria-label="BYOK providers">
        {BYOK_PROVIDERS.map((provider) => {
          const keyed = configs[provider.id]?.hasKey === true;
          const isActive = provider.id === activeProvider;
          return (
            <button
              key={provider.id}
              type="button"
              role="tab"
              aria-selected={provider.id === tab}
              className="qv-byok__tab"
              title={isActive ? `${provider.label} — active BYOK provider` : provider.label}
              onClick={() => panel.setTab(provider.id)}
            >
              <span
                className={`qv-byok__dot${keyed ? " qv-byok__dot--keyed" : ""}`}
                role="img"
                aria-label={keyed ? "Key configured" : "No key stored"}
              />
              {provider.label}
              {isActive && <span className="qv-byok__tag">active</span>}
            </button>
          );
        })}
      </div>
      {tab === "openai-compatible" && (
        <p className="qv-settings__note">
          OpenAI-compatible isn&apos;t selectable from the global picker. Store the key here, then
          BYOK fires only when you wire the provider into the picker via discovery, or when the
          gateway routes a custom-base provider through this entry.
        </p>
      )}
      {meta.hint !== undefined && <p className="qv-settings__note">{meta.hint}</p>}
      <div className="qv-byok__row">
        <button
          type="button"
          className="qv-button"
          disabled={!canActivate}
          title={
            !tabIsActive && !hasKey
              ? "Save an API key for this provider before activating it for BYOK."
              : undefined
          }
          onClick={panel.actions.useThisProvider}
        >
          {activationLabel(tabIsActive, hasKey)}
        </button>
        {pickerDiffers && (
          <span className="qv-settings__note">
            Managed picker is still set to {managedProvider}.
          </span>
        )}
      </div>
    </div>
  );
}
