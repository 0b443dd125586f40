// The page's real root over the real bridge, signed in as a test user and pointed at the fake
// gateway named in the address (?gateway=ws://...): what the gateway session's end-to-end check
// drives. The chat's stream place records what reaches it, in order; the session store's
// workspace and recent workspaces are there to read.
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { registerGatewayHandler } from "../../src/gateway/handler-registry";
import { useSessionStore } from "../../src/stores/session-store";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const gateway = new URLSearchParams(window.location.search).get("gateway");
  if (gateway !== null) overrideGatewayWsUrl(gateway);
  const streamed: [string, unknown][] = [];
  registerGatewayHandler("chatStream", ({ type, frame }) => {
    streamed.push([type, frame.replaySeq ?? null]);
  });
  renderSignedIn(<App auth={null} />);
  const session = () => useSessionStore.getState();
  window.__e2e = {
    streamed,
    runtimeSessionId: () => session().runtimeSessionId,
    workspace: () => session().workspace,
    recentWorkspaces: () => session().recentWorkspaces,
  };
}

start();
