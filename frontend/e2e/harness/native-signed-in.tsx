// What the chat harnesses over the real bridge share: the page's real root signed in as a test
// user, its gateway the fake one named in the address (?gateway=), and the folder named there
// (?workspace=) opened as the workspace once the session store has loaded.
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { openWorkspaceOnceLoaded } from "./open-workspace";
import { renderSignedIn } from "./signed-in";

export function renderWithGatewayAndWorkspace(): void {
  const params = new URLSearchParams(window.location.search);
  const gateway = params.get("gateway");
  if (gateway !== null) overrideGatewayWsUrl(gateway);
  const workspace = params.get("workspace");
  renderSignedIn(<App auth={null} />);
  if (workspace !== null) openWorkspaceOnceLoaded(workspace);
}
