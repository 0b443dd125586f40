// The gateway link as the gateway client reports it, and the last error line shown to the user.
import { create } from "zustand";
import type { ConnectionStatus, RuntimeConnectionState } from "../lib/agent-state";
import { registerRuntimeReset } from "./runtime-reset";

export type { ConnectionStatus, RuntimeConnectionState };

interface ConnectionState {
  status: ConnectionStatus;
  runtimeState: RuntimeConnectionState;
  lastError: string | null;
  setStatus: (status: ConnectionStatus) => void;
  setRuntimeState: (state: RuntimeConnectionState) => void;
  setError: (error: string | null) => void;
  reset: () => void;
}

const INITIAL = { status: "disconnected", runtimeState: "idle", lastError: null } as const;

export const useConnectionStore = create<ConnectionState>()((set) => ({
  ...INITIAL,
  setStatus: (status) => set({ status }),
  setRuntimeState: (runtimeState) => set({ runtimeState }),
  setError: (lastError) => set({ lastError }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("connection", () => useConnectionStore.getState().reset());
