// The page's real root, signed in as a test user with a workspace open, under the bridge's test
// double; its gateway session runs over a real WebSocket to the test's fake gateway. What the
// chat stores hold, and the chat's send function, are offered to the test on window.__e2e.
import { App } from "../../src/App";
import { sendChatTurn } from "../../src/gateway/chat/send-turn";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useSessionStore } from "../../src/stores/session-store";
import { useTimelineStore } from "../../src/stores/timeline-store";
import { useUIStore, type MainView } from "../../src/stores/ui-store";
import type { DesktopUiMode } from "../../src/types/session";
import {
  failConnects,
  installRelayedDouble,
  releaseConnects,
  reportConnectFailure,
} from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const relay = installRelayedDouble(setup);
  renderSignedIn(<App auth={null} />);
  window.__e2e = {
    acks: () => relay.acks,
    replayed: () => relay.replayed,
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    messages: () => useSessionStore.getState().messages,
    conversationId: () => useSessionStore.getState().conversationId,
    timeline: () => useTimelineStore.getState().timeline,
    lastError: () => useConnectionStore.getState().lastError,
    // The chat's send function, as the input bar will call it.
    send: (text: string) => sendChatTurn(text),
    status: () => useConnectionStore.getState().status,
    setMode: (mode: DesktopUiMode) => useSessionStore.getState().setCurrentMode(mode),
    setView: (view: MainView) => useUIStore.getState().setMainView(view),
    scrollPlace: () => {
      const id = useSessionStore.getState().conversationId;
      return id === null ? null : (useTimelineStore.getState().scrollPositions[id] ?? null);
    },
    failConnects: (message: string) => failConnects(relay, message),
    reportConnectFailure: (message: string) => reportConnectFailure(relay, message),
    releaseConnects: () => releaseConnects(relay),
    failNextSend: () => {
      relay.failNextSend = true;
    },
  };
}

start();
