// The page's real root over the real bridge, signed in with the token the address names
// (?token=), the folder named there (?workspace=) open and its gateway the fake one (?gateway=
// for REST, ?ws= for the socket), beside the panel with the model picker, the context ring and
// the custom-modes panel: what the desktop program's picker check drives.
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useCustomModesStore } from "../../src/stores/custom-modes-store";
import { useProviderStore } from "../../src/stores/provider-store";
import { mountPickerPanel } from "./picker-panel";
import type {} from "./setup";
import { openWorkspaceOnceLoaded } from "./open-workspace";
import { mountPage, signInTestUser } from "./signed-in";

const plain = (value: unknown): unknown => JSON.parse(JSON.stringify(value)) as unknown;

function start(): void {
  const params = new URLSearchParams(window.location.search);
  const ws = params.get("ws");
  if (ws !== null) overrideGatewayWsUrl(ws);
  signInTestUser(params.get("token") ?? undefined);
  mountPage(<App auth={null} />);
  const workspace = params.get("workspace");
  if (workspace !== null) openWorkspaceOnceLoaded(workspace);
  mountPickerPanel();
  window.__e2e = {
    providers: () => plain(useProviderStore.getState()),
    customModes: () => plain(useCustomModesStore.getState()),
    connection: () => useConnectionStore.getState().status,
  };
}

start();
