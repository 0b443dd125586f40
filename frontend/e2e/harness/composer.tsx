// The page's real root, signed in with a workspace open, its gateway session over a real
// WebSocket to the test's fake gateway, and the composer under it sending through the page's
// send path. A test may hold sends (a slow send) and seed the session store.
import { App } from "../../src/App";
import { sendChatTurn } from "../../src/gateway/chat/send-turn";
import { useSessionStore } from "../../src/stores/session-store";
import { useUIStore } from "../../src/stores/ui-store";
import { mountComposerPanel } from "./composer-panel";
import { installRelayedDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  installRelayedDouble(setup);
  renderSignedIn(<App auth={null} />);
  // The chat view holds a composer of its own; these checks drive the panel's (with its held
  // sends), so the frame shows another view.
  useUIStore.getState().setMainView("todos");

  let held: Promise<void> | null = null;
  let release: () => void = () => undefined;
  let sends = 0;
  mountComposerPanel(async (text, attachments) => {
    sends += 1;
    if (held !== null) await held;
    return sendChatTurn(text, attachments);
  });
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    session: () => {
      const { currentMode, permissionMode, pendingPlan, conversationId } =
        useSessionStore.getState();
      return { currentMode, permissionMode, pendingPlan, conversationId };
    },
    seed: (state: Record<string, unknown>) => useSessionStore.setState(state),
    holdSends: () => {
      held = new Promise((resolve) => {
        release = resolve;
      });
    },
    releaseSends: () => {
      held = null;
      release();
    },
    sends: () => sends,
  };
}

start();
