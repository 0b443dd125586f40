import type { ByokProvider } from "@quorvantel/shared";
import { useEffect, useState } from "react";
import { GATEWAY_HTTP } from "../../config/build-constants";
import {
  choiceForModel,
  choiceForProvider,
  switchManagedSelection,
} from "../../hooks/use-provider-model";
import { useAuthStore } from "../../stores/auth-store";
import { useByokStore } from "../../stores/byok-store";
import { useProviderStore } from "../../stores/provider-store";
import { byokPickerOptions, defaultModelToStore } from "./byok-picker-options";
import "./ProviderModelPicker.css";

/** The provider and model lists of the composer's toolbar and the settings page. */
export function ProviderModelPicker() {
  const byokOn = useByokStore((state) => state.usageMode === "BYOK");
  return (
    <div className="qv-model-picker">{byokOn ? <ByokModelPicker /> : <ManagedModelPicker />}</div>
  );
}

function ManagedModelPicker() {
  const signedIn = useAuthStore((state) => state.status === "signed_in");
  const { hydrated, providers, selectedProvider, selectedModel, loading, switching, error } =
    useProviderStore();
  const [busy, setBusy] = useState(false);
  const waiting = !hydrated || loading;
  const models = providers.find((entry) => entry.provider === selectedProvider)?.models ?? [];
  const locked = waiting || switching || busy || !signedIn;
  const tooltip = error ?? undefined;
  const change = (choice: { provider: string; model: string } | null) => {
    if (choice !== null) void switchManagedSelection(GATEWAY_HTTP, choice, setBusy);
  };

  return (
    <>
      <select
        aria-label="Provider"
        className="qv-model-picker__list"
        title={tooltip}
        value={waiting ? "" : (selectedProvider ?? "")}
        disabled={locked || providers.length === 0}
        onChange={(event) => change(choiceForProvider(event.target.value))}
      >
        {waiting && <option value="">loading…</option>}
        {providers.map((entry) => (
          <option key={entry.provider} value={entry.provider} disabled={!entry.isEnabled}>
            {entry.isEnabled ? entry.displayName : `${entry.displayName} (disabled)`}
          </option>
        ))}
      </select>
      <select
        aria-label="Model"
        className="qv-model-picker__list"
        title={tooltip}
        value={waiting ? "" : (selectedModel ?? "")}
        disabled={locked || models.length === 0}
        onChange={(event) => change(choiceForModel(event.target.value))}
      >
        {waiting && <option value="">loading…</option>}
        {models.map((model) => (
          <option key={model.value} value={model.value}>
            {model.label}
          </option>
        ))}
      </select>
    </>
  );
}

function ByokModelPicker() {
  const signedIn = useAuthStore((state) => state.status === "signed_in");
  const activeProvider = useByokStore((state) => state.activeProvider);
  const configs = useByokStore((state) => state.configs);
  const { offered, shown, models, shownModel, hasKey } = byokPickerOptions(activeProvider, configs);

  // The shown provider is the one outgoing requests use.
  useEffect(() => {
    if (shown !== null && shown !== activeProvider) {
      useByokStore.getState().setActiveProvider(shown);
    }
  }, [shown, activeProvider]);

  const chooseProvider = (provider: ByokProvider) => {
    const byok = useByokStore.getState();
    const startModel = defaultModelToStore(provider, byok.configs);
    byok.setActiveProvider(provider);
    if (startModel !== null) byok.setProviderConfig(provider, { model: startModel });
  };
  const chooseModel = (model: string) => {
    if (shown !== null && model !== "") useByokStore.getState().setProviderConfig(shown, { model });
  };

  return (
    <>
      <span
        className={`qv-model-picker__badge${hasKey ? "" : " qv-model-picker__badge--missing"}`}
        role="note"
        aria-label={
          hasKey
            ? "BYOK active — using your API key"
            : "BYOK selected but no key stored for this provider"
        }
        title={
          hasKey
            ? "Using your API key for this provider"
            : "BYOK is on but no key is stored for this provider yet"
        }
      >
        BYOK
      </span>
      <select
        aria-label="BYOK Provider"
        className="qv-model-picker__list"
        title={
          offered.length > 0
            ? "BYOK active: SaaS provider selection is paused"
            : "Save a key in Settings → AI Models → BYOK"
        }
        value={shown ?? ""}
        disabled={!signedIn || offered.length === 0}
        onChange={(event) => chooseProvider(event.target.value as ByokProvider)}
      >
        {offered.length === 0 && <option value="">No BYOK keys saved</option>}
        {offered.map((meta) => (
          <option key={meta.id} value={meta.id}>
            {meta.label}
          </option>
        ))}
      </select>
      <select
        aria-label="BYOK Model"
        className="qv-model-picker__list"
        title={
          hasKey
            ? "BYOK model for outgoing requests"
            : "Save a key in Settings → AI Models before sending"
        }
        value={shownModel ?? ""}
        disabled={!signedIn || models.length === 0}
        onChange={(event) => chooseModel(event.target.value)}
      >
        {shownModel === null && (
          <option value="">
            {shown !== null ? "Choose in BYOK settings" : "Save a BYOK key first"}
          </option>
        )}
        {models.map((model) => (
          <option key={model} value={model}>
            {model}
          </option>
        ))}
      </select>
    </>
  );
}
