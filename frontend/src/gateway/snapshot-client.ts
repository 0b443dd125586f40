// The slot of the plan and cascade snapshot client of the current connection: installed by each
// connect run, asked for snapshots after a hello_ack inside a running window, and handed the
// snapshot replies.
import { registerRuntimeReset } from "../stores/runtime-reset";
import type { GatewayRecord } from "./gateway-record";

export interface SessionSnapshotClient {
  requestHydration(workspaceId: string | null, conversationId: string | null): void;
  onPlanSnapshotResponse(record: GatewayRecord, correlationId: string | null): void;
  onCascadeSnapshotResponse(record: GatewayRecord, correlationId: string | null): void;
  onSnapshotError(kind: "plan" | "cascade", correlationId: string | null, reason: string): void;
  /** Stops the client for good: its timers never send again. */
  dispose(): void;
}

let current: SessionSnapshotClient | null = null;

type SnapshotClientFactory = (send: (json: string) => Promise<void>) => SessionSnapshotClient;

let factory: SnapshotClientFactory | null = null;

/**
 * Fills the place of the snapshot client (the plans and cascades feature builds it). Without
 * it a connect run installs none and snapshot replies are dropped.
 */
export function setSessionSnapshotClientFactory(next: SnapshotClientFactory | null): void {
  factory = next;
}

/** A new client for one connection, sending through `send`; null while the place is empty. */
export function createSessionSnapshotClient(
  send: (json: string) => Promise<void>,
): SessionSnapshotClient | null {
  return factory?.(send) ?? null;
}

/** Installs a client, disposing the one it replaces so an old connection's timers never send. */
export function setSessionSnapshotClient(client: SessionSnapshotClient | null): void {
  if (current !== client) current?.dispose();
  current = client;
}

export function getSessionSnapshotClient(): SessionSnapshotClient | null {
  return current;
}

registerRuntimeReset("snapshotClient", () => setSessionSnapshotClient(null));
