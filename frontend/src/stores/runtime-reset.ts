// The two resets that keep the page's runtime stores consistent with who is signed in and which
// workspace is open. Each runtime store registers its own reset under its slot when its module
// loads; the resets run the registered ones in the fixed order below.
import { onUserIdChange } from "./auth-store";

/** Emptied on every change of the open workspace and on a gateway rejection, in this order. */
export const WORKSPACE_SCOPED_SLOTS = [
  "pendingToolApprovals",
  "snapshotClient",
  "capability",
  "connection",
  "git",
  "preview",
  "activity",
  "agent",
  "approval",
  "checkpoint",
  "commandRun",
  "context",
  "contextUsage",
  "customModes",
  "timeline",
  "todo",
  "turbo",
  "workspace",
  "patchReview",
  "browserAutomation",
  "mcpManager",
] as const;

/** Emptied, after the workspace-scoped ones, on every change of the signed-in user. */
export const AUTH_SCOPED_SLOTS = ["provider", "byokRemote", "conductor"] as const;

/** The gateway dispatcher's resume state, dropped after the auth-scoped reset. */
export const GATEWAY_RESUME_SLOT = "gatewayResume";

export type ResetSlot =
  | (typeof WORKSPACE_SCOPED_SLOTS)[number]
  | (typeof AUTH_SCOPED_SLOTS)[number]
  | typeof GATEWAY_RESUME_SLOT;

const resets = new Map<ResetSlot, () => void>();

/** Registers the reset of the store that owns a slot; a later registration replaces it. */
export function registerRuntimeReset(slot: ResetSlot, reset: () => void): void {
  resets.set(slot, reset);
}

/** Runs the registered resets of these slots, in the order given. */
export function resetSlots(slots: readonly ResetSlot[]): void {
  for (const slot of slots) resets.get(slot)?.();
}

export function resetWorkspaceScopedDesktopState(): void {
  resetSlots(WORKSPACE_SCOPED_SLOTS);
}

export function resetAuthScopedDesktopState(): void {
  resetWorkspaceScopedDesktopState();
  resetSlots(AUTH_SCOPED_SLOTS);
}

let runtimeBound = false;

/**
 * Subscribes once per page to the auth store: whenever the signed-in user's id changes, the
 * auth-scoped state and the gateway resume state are dropped, so nothing of one user reaches
 * the next.
 */
export function bindDesktopRuntimeToAuth(): void {
  if (runtimeBound) return;
  runtimeBound = true;
  onUserIdChange(() => {
    resetAuthScopedDesktopState();
    resetSlots([GATEWAY_RESUME_SLOT]);
  });
}
