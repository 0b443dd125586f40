// Changing the chat mode. The switcher settles a pending plan or a running cascade flow first
// (after the user confirms) and tells the gateway; the palette and the fall-back set the mode
// directly. Every way out of Plan also leaves the "plan" permission mode.
import { buildCascadeCancel, type GatewayMessage } from "../../lib/outgoing-messages";
import { sendGatewayMessage } from "../../gateway/send";
import { useCustomModesStore } from "../../stores/custom-modes-store";
import { useSessionStore } from "../../stores/session-store";
import type { DesktopUiMode } from "../../types/session";
import {
  CANCEL_CASCADE_QUESTION,
  DISCARD_PLAN_QUESTION,
  modeSwitchPreflight,
  permissionAfterSwitch,
  permissionLeavingPlan,
} from "./mode-rules";

export interface SwitchDeps {
  confirm: (question: string) => boolean;
  send: (message: GatewayMessage) => Promise<void>;
  now: () => Date;
}

const defaultDeps: SwitchDeps = {
  confirm: (question) => window.confirm(question),
  send: sendGatewayMessage,
  now: () => new Date(),
};

export type SwitchOutcome = "switched" | "unchanged" | "declined" | "failed";

/** The mode switcher's switch. A failed discard or cancel leaves everything as it was. */
export async function switchChatMode(
  next: DesktopUiMode,
  deps: SwitchDeps = defaultDeps,
): Promise<SwitchOutcome> {
  const session = useSessionStore.getState();
  const from = session.currentMode;
  if (next === from) return "unchanged";
  const conversationId = session.conversationId;
  const preflight = modeSwitchPreflight(session.pendingPlan, session.activeCascadeFlowId);
  let discardedPlan = false;
  let cancelledFlowId: string | null = null;
  try {
    if (preflight.kind === "discard-plan") {
      if (!deps.confirm(DISCARD_PLAN_QUESTION)) return "declined";
      if (conversationId !== null) {
        await deps.send({ type: "ai.plan.discarded", data: { conversationId } });
      }
      useSessionStore.getState().setPendingPlan(false);
      discardedPlan = true;
    } else if (preflight.kind === "cancel-cascade") {
      if (!deps.confirm(CANCEL_CASCADE_QUESTION)) return "declined";
      if (conversationId !== null) {
        await deps.send(buildCascadeCancel(preflight.flowId, { conversationId }));
      }
      useSessionStore.getState().setActiveCascadeFlowId(null);
      cancelledFlowId = preflight.flowId;
    }
  } catch {
    return "failed";
  }
  if (conversationId !== null) {
    const modeId = useCustomModesStore.getState().activeModeId;
    const announce: GatewayMessage = {
      type: "mode.switch",
      data: {
        conversationId,
        fromSurfaceMode: from,
        toSurfaceMode: next,
        fromModeId: modeId,
        toModeId: modeId,
        discardedPlan,
        cancelledCascadeFlowId: cancelledFlowId,
        timestamp: deps.now().toISOString(),
      },
    };
    // The switch stands even when the gateway does not hear of it.
    deps.send(announce).catch(() => undefined);
  }
  const state = useSessionStore.getState();
  state.setCurrentMode(next);
  state.setPermissionMode(permissionAfterSwitch(next, state.permissionMode));
  return "switched";
}

/** The palette's and the fall-back's change: no preflight and no message. */
export function setChatModeDirectly(next: DesktopUiMode): void {
  const state = useSessionStore.getState();
  state.setCurrentMode(next);
  const permission = permissionLeavingPlan(next, state.permissionMode);
  if (permission !== state.permissionMode) state.setPermissionMode(permission);
}
