// The inputs of the mode gates, read from the stores that own them.
import { useByokStore } from "../../stores/byok-store";
import { useCapabilityStore } from "../../stores/capability-store";
import { useProviderStore } from "../../stores/provider-store";
import { useSessionStore } from "../../stores/session-store";
import { effectiveModel, modeGates, type ModeGateInput, type ModeGates } from "./mode-rules";

export function useModeGates(): { input: ModeGateInput; gates: ModeGates } {
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const workspacePath = useSessionStore((state) => state.workspace?.path ?? null);
  const capabilitiesHydrated = useCapabilityStore((state) => state.hydrated);
  const clientFeatures = useCapabilityStore((state) => state.features.client);
  const usageMode = useByokStore((state) => state.usageMode);
  const activeProvider = useByokStore((state) => state.activeProvider);
  const configs = useByokStore((state) => state.configs);
  const selectedModel = useProviderStore((state) => state.selectedModel);
  const selectedProvider = useProviderStore((state) => state.selectedProvider);
  const input: ModeGateInput = {
    runtimeSessionId,
    workspacePath,
    model: effectiveModel({ usageMode, activeProvider, configs }, selectedModel),
    selectedProvider,
    capabilitiesHydrated,
    clientFeatures,
  };
  return { input, gates: modeGates(input) };
}
