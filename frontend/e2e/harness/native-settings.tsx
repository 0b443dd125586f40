// The page's real root over the real bridge, signed in as a test user with the folder named in
// the address (?workspace=) open; its gateway is the fake one whose base address is named there
// (?gateway=, REST through the core's commands, the WebSocket at its "/ws"). What the settings
// page's end-to-end check drives; the timeline is offered to the check on window.__e2e.
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { useSessionStore } from "../../src/stores/session-store";
import { useTimelineStore } from "../../src/stores/timeline-store";
import { openWorkspaceOnceLoaded } from "./open-workspace";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const params = new URLSearchParams(window.location.search);
  const gateway = params.get("gateway");
  if (gateway !== null) overrideGatewayWsUrl(`${gateway.replace(/^http/, "ws")}/ws`);
  renderSignedIn(<App auth={null} />);
  const workspace = params.get("workspace");
  if (workspace !== null) openWorkspaceOnceLoaded(workspace);
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    timeline: () => useTimelineStore.getState().timeline,
  };
}

start();
