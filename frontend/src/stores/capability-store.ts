// The capability flags the gateway grants this desktop session in its handshake. A feature is
// available only when the client map's entry for its name is exactly true.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export interface FeatureProjection {
  global: Record<string, boolean>;
  role: Record<string, boolean>;
  client: Record<string, boolean>;
}

/** The account's plan tier as the handshake announces it. */
export type PlanTier = "FREE" | "PRO" | "PRO_PLUS" | "ULTRA" | "TEAM" | "ENTERPRISE";

export interface HelloAckHydration {
  capabilities: readonly string[];
  features?: Partial<FeatureProjection>;
  planTier?: PlanTier | null;
}

interface CapabilityState {
  hydrated: boolean;
  capabilities: string[];
  features: FeatureProjection;
  planTier: PlanTier | null;
  has: (name: string) => boolean;
  hydrate(handshake: HelloAckHydration): void;
  reset: () => void;
}

function emptyFeatures(): FeatureProjection {
  return { global: {}, role: {}, client: {} };
}

export const useCapabilityStore = create<CapabilityState>()((set, get) => ({
  hydrated: false,
  capabilities: [],
  features: emptyFeatures(),
  planTier: null,
  has: (name) => get().features.client[name] === true,
  hydrate: ({ capabilities, features, planTier }) =>
    set({
      hydrated: true,
      capabilities: [...capabilities],
      features: {
        global: { ...features?.global },
        role: { ...features?.role },
        client: { ...features?.client },
      },
      planTier: planTier ?? null,
    }),
  reset: () =>
    set({ hydrated: false, capabilities: [], features: emptyFeatures(), planTier: null }),
}));

registerRuntimeReset("capability", () => useCapabilityStore.getState().reset());

export interface CapabilityResult {
  available: boolean;
  reason?: string;
}

export function capabilityResult(
  state: Pick<CapabilityState, "hydrated" | "features">,
  name: string,
): CapabilityResult {
  if (!state.hydrated) return { available: false, reason: "waiting for handshake" };
  if (state.features.client[name] !== true) {
    return { available: false, reason: `capability '${name}' not enabled for desktop` };
  }
  return { available: true };
}

/** Whether a feature can be used in this session, and why not. */
export function useCapability(name: string): CapabilityResult {
  const hydrated = useCapabilityStore((state) => state.hydrated);
  const features = useCapabilityStore((state) => state.features);
  return capabilityResult({ hydrated, features }, name);
}
