// The page's real root over the real bridge, signed in as a test user with the folder named in
// the address (?workspace=) open, its gateway the fake one named there (?gateway=): what the
// chat's end-to-end check drives. The chat stores are offered to the check on window.__e2e.
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { useSessionStore } from "../../src/stores/session-store";
import { useTimelineStore } from "../../src/stores/timeline-store";
import type {} from "./setup";
import { openWorkspaceOnceLoaded, renderSignedIn } from "./signed-in";

function start(): void {
  const params = new URLSearchParams(window.location.search);
  const gateway = params.get("gateway");
  if (gateway !== null) overrideGatewayWsUrl(gateway);
  const workspace = params.get("workspace");
  renderSignedIn(<App auth={null} />);
  if (workspace !== null) openWorkspaceOnceLoaded(workspace);
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    messages: () => useSessionStore.getState().messages,
    conversations: () => useSessionStore.getState().conversations,
    timeline: () => useTimelineStore.getState().timeline,
  };
}

start();
