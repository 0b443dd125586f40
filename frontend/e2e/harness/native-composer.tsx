// The page's real root over the real bridge, signed in with the folder named in the address
// (?workspace=) open and its gateway the fake one named there (?gateway=), with the composer
// under it: what the composer's end-to-end check drives. The check reports a drop of files on
// the window through the program's test-only drop report.
import { sendChatTurn } from "../../src/gateway/chat/send-turn";
import { invoke } from "../../src/lib/native";
import { useSessionStore } from "../../src/stores/session-store";
import { useUIStore } from "../../src/stores/ui-store";
import { mountComposerPanel } from "./composer-panel";
import type {} from "./setup";
import { renderWithGatewayAndWorkspace } from "./native-signed-in";

function start(): void {
  renderWithGatewayAndWorkspace();
  // The chat view holds a composer of its own; this check drives the panel's, so the frame
  // shows another view.
  useUIStore.getState().setMainView("todos");
  mountComposerPanel(sendChatTurn);
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    reportDrop: (paths: string[]) => invoke("report_drop_for_tests", { paths }),
  };
}

start();
