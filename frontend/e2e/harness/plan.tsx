// The page's real root, signed in with a workspace open, its gateway session over a real
// WebSocket to the test's fake gateway; its chat view draws the activity strip.
// The chat's send function, the runtime actions and what the stores hold are offered to the test
// on window.__e2e.
import { App } from "../../src/App";
import { sendChatTurn } from "../../src/gateway/chat/send-turn";
import { runtimeActions } from "../../src/hooks/use-runtime-actions";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useActivityStore } from "../../src/stores/activity-store";
import { useSessionStore } from "../../src/stores/session-store";
import { useTimelineStore } from "../../src/stores/timeline-store";
import type { DesktopUiMode, PermissionMode } from "../../src/types/session";
import { installRelayedDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const relay = installRelayedDouble(window.__QV_HARNESS__ ?? {});
  renderSignedIn(<App auth={null} />);
  window.__e2e = {
    acks: () => relay.acks,
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    conversationId: () => useSessionStore.getState().conversationId,
    pendingPlan: () => useSessionStore.getState().pendingPlan,
    activeCascadeFlowId: () => useSessionStore.getState().activeCascadeFlowId,
    timeline: () => useTimelineStore.getState().timeline,
    activity: () => useActivityStore.getState().items,
    setModes: (mode: DesktopUiMode, permission: PermissionMode) => {
      useSessionStore.getState().setCurrentMode(mode);
      useSessionStore.getState().setPermissionMode(permission);
    },
    send: (text: string) => sendChatTurn(text),
    acceptPlan: (planId: string) => runtimeActions.acceptPlan(planId),
    approveCascadeStep: (flowId: string, stepId: string) =>
      runtimeActions.approveCascadeStep(flowId, stepId),
    forgetRuntimeSession: () => useSessionStore.setState({ runtimeSessionId: null }),
    lastError: () => useConnectionStore.getState().lastError,
  };
}

start();
