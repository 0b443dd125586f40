// The page's real root over the real bridge, signed in as a test user and pointed at the fake
// gateway named in the address (?gateway=ws://...): what the gateway session's, the tool
// requests' and the workspace's end-to-end checks drive. The chat's stream place records what
// reaches it, in order, and the session store's workspace, recent workspaces and the agent's
// command runs are there to read (the operations view draws the runs).
import { desktopNativeToolNames } from "@quorvantel/shared";
import { App } from "../../src/App";
import { overrideGatewayWsUrl } from "../../src/gateway/connect-run";
import { wireGatewayOnce } from "../../src/app/startup";
import { gatewayWiring } from "../../src/gateway/wiring";
import { useCommandStore } from "../../src/stores/command-store";
import { useSessionStore } from "../../src/stores/session-store";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  const query = new URLSearchParams(window.location.search);
  const gateway = query.get("gateway");
  if (gateway !== null) overrideGatewayWsUrl(gateway);
  const streamed: [string, unknown][] = [];
  const wiring = gatewayWiring();
  const chatStream = ({ type, frame }: { type: string; frame: Record<string, unknown> }) => {
    streamed.push([type, frame.replaySeq ?? null]);
  };
  wireGatewayOnce({ ...wiring, places: { ...wiring.places, chatStream: { handle: chatStream } } });
  renderSignedIn(<App auth={null} />);
  const session = () => useSessionStore.getState();
  window.__e2e = {
    streamed,
    runtimeSessionId: () => session().runtimeSessionId,
    workspace: () => session().workspace,
    recentWorkspaces: () => session().recentWorkspaces,
    openConversation: (conversationId: string, permissionMode: "ask" | "auto_run") =>
      useSessionStore.setState({ conversationId, permissionMode }),
    openWorkspace: (path: string) =>
      session().setWorkspace({ path, name: path.split("/").pop() ?? path }),
    commandRuns: () => useCommandStore.getState().runs,
    supportedToolNames: desktopNativeToolNames,
  };
}

start();
