// The MCP servers the gateway knows for the account and its marketplace, as the MCP relay and
// the MCP manager panel keep them. Nothing of it is persisted.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export type McpServerStatus =
  "installed" | "configured" | "starting" | "running" | "stopped" | "failed" | "uninstalling";

export interface McpToolDescriptor {
  name: string;
  description?: string;
  requiresApproval: boolean;
}

export interface McpServerEntry {
  id: string;
  displayName: string;
  command: string;
  args: string[];
  status: McpServerStatus;
  /** Milliseconds since the epoch when the entry was made. */
  installedAt: number;
  lastStartedAt?: number;
  lastFailureReason?: string;
  tools: McpToolDescriptor[];
}

export interface McpAvailableServerEntry {
  id: string;
  displayName: string;
  description?: string;
  command?: string;
  args?: string[];
  toolCount?: number;
}

interface McpManagerState {
  servers: McpServerEntry[];
  availableServers: McpAvailableServerEntry[];
  busyServerIds: string[];
  error: string | null;
  upsert: (server: McpServerEntry) => void;
  setInstalled: (servers: McpServerEntry[]) => void;
  setAvailable: (servers: McpAvailableServerEntry[]) => void;
  setBusy: (id: string, busy: boolean) => void;
  setError: (error: string | null) => void;
  setStatus: (id: string, status: McpServerStatus, failureReason?: string) => void;
  remove: (id: string) => void;
  reset: () => void;
}

const empty = { servers: [], availableServers: [], busyServerIds: [], error: null };

export const useMcpManagerStore = create<McpManagerState>()((set) => ({
  ...empty,
  upsert: (server) =>
    set((state) => ({
      servers: [...state.servers.filter((entry) => entry.id !== server.id), server],
      availableServers: state.availableServers.filter((entry) => entry.id !== server.id),
    })),
  setInstalled: (servers) =>
    set((state) => {
      const installed = new Set(servers.map((server) => server.id));
      return {
        servers: [...servers],
        availableServers: state.availableServers.filter((entry) => !installed.has(entry.id)),
      };
    }),
  setAvailable: (servers) => set({ availableServers: [...servers] }),
  setBusy: (id, busy) =>
    set((state) => {
      const others = state.busyServerIds.filter((busyId) => busyId !== id);
      return { busyServerIds: busy ? [...others, id] : others };
    }),
  setError: (error) => set({ error }),
  setStatus: (id, status, failureReason) =>
    set((state) => ({
      servers: state.servers.map((entry) =>
        entry.id !== id
          ? entry
          : {
              ...entry,
              status,
              ...(failureReason !== undefined ? { lastFailureReason: failureReason } : {}),
              ...(status === "running" ? { lastStartedAt: Date.now() } : {}),
            },
      ),
    })),
  remove: (id) => set((state) => ({ servers: state.servers.filter((entry) => entry.id !== id) })),
  reset: () => set(empty),
}));

registerRuntimeReset("mcpManager", () => useMcpManagerStore.getState().reset());

export type McpServerTone = "ready" | "wait" | "error" | "idle";

export function mcpServerTone(status: string): McpServerTone {
  switch (status) {
    case "running":
      return "ready";
    case "starting":
    case "uninstalling":
      return "wait";
    case "failed":
      return "error";
    default:
      return "idle";
  }
}

const LABELS: Record<McpServerStatus, string> = {
  installed: "Installed",
  configured: "Configured",
  starting: "Starting",
  running: "Running",
  stopped: "Stopped",
  failed: "Failed",
  uninstalling: "Uninstalling",
};

export function mcpServerLabel(status: string): string {
  return Object.hasOwn(LABELS, status) ? LABELS[status as McpServerStatus] : status;
}
