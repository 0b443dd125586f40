// The page's real root, signed in with a workspace open, its
// gateway session over a real WebSocket to the test's fake gateway. The opener answers as the
// shell's does and records what it was asked to open; the agent store is offered to the test on
// window.__e2e.
import { App } from "../../src/App";
import { installStoreDouble } from "../../src/lib/native/store-testing";
import { installNativeDouble } from "../../src/lib/native/testing";
import { useAgentStore } from "../../src/stores/agent-store";
import { useSessionStore } from "../../src/stores/session-store";
import { installGatewayRelay } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const double = installNativeDouble();
  installStoreDouble(double, setup.files ?? {});
  double.handle("plugin:window|is_focused", () => true);
  double.handle("system_target_triple", () => "linux-x86_64");
  double.handle("system_set_badge_count", () => null);
  double.handle("plugin:opener|open_url", () => null);
  double.handle("workspace_list_files", () => []);
  installGatewayRelay(double, setup.gatewayWs ?? "ws://127.0.0.1:9/ws");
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
