// The page's real root, signed in with a workspace open, its
// gateway session over a real WebSocket to the test's fake gateway. The opener answers as the
// shell's does and records what it was asked to open; the agent store is offered to the test on
// window.__e2e.
import { App } from "../../src/App";
import { useAgentStore } from "../../src/stores/agent-store";
import { useSessionStore } from "../../src/stores/session-store";
import { installRelayedPageDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const { double } = installRelayedPageDouble(window.__QV_HARNESS__ ?? {});
  double.handle("plugin:opener|open_url", () => null);
  double.handle("workspace_list_files", () => []);
  renderSignedIn(<App auth={null} />);
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    agents: () => useAgentStore.getState().agents,
    opened: () =>
      double.calls
        .filter((call) => call.cmd === "plugin:opener|open_url")
        .map((call) => call.args.url),
  };
}

start();
