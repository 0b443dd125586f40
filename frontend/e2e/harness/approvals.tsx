// The page's real root, signed in with a workspace open and its gateway session over a real
// WebSocket to the test's fake gateway, in permission mode "ask"; the chat view draws the
// approval card. The core's tool runner answers every command here with a fixed output. A test can make the page's sends fail, as a lost link would.
import { App } from "../../src/App";
import { useApprovalStore } from "../../src/stores/approval-store";
import { useSessionStore } from "../../src/stores/session-store";
import { installRelayedPageDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const { double, relay } = installRelayedPageDouble(window.__QV_HARNESS__ ?? {});
  let refusal: string | null = null;
  double.handle("ws_send", (args) => {
    if (refusal !== null) throw new Error(refusal);
    if (relay.socket?.readyState !== WebSocket.OPEN) throw new Error("not connected");
    relay.socket.send(String(args.json));
    return null;
  });
  const toolRuns: unknown[] = [];
  double.handle("exec_tool", (args) => {
    toolRuns.push(args);
    return { success: true, result: { stdout: "all tests passed\n", stderr: "", exitCode: 0 } };
  });
  renderSignedIn(<App auth={null} />);
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    openConversation: (conversationId: string) => {
      useSessionStore.setState({ conversationId, permissionMode: "ask" });
    },
    refuseSends: (text: string | null) => {
      refusal = text;
    },
    pending: () => useApprovalStore.getState().pending,
    resolved: () => useApprovalStore.getState().resolved,
    toolRuns: () => toolRuns,
  };
}

start();
