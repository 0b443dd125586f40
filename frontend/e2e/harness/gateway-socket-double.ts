// The core's gateway client, played inside a browser test page: ws_connect opens a browser
// WebSocket to the gateway, sends the hello the core would send and relays every message into
// the page's channel; ws_send and ws_disconnect act on that socket. The real client is tested
// against the same fake gateway by the core's own tests and the real-window scenarios.
import type { NativeDouble } from "../../src/lib/native/testing";

const CAPABILITIES = ["chat", "stream", "plan_mode", "tool_approval"];
const RUNTIME_CAPABILITIES = ["workspace_files", "workspace_search", "workspace_terminal"];

function hello(opts: Record<string, unknown>): Record<string, unknown> {
  const fields = { ...opts };
  delete fields.url;
  delete fields.workspaceId;
  const workspaceId = opts.workspaceId;
  return {
    type: "hello",
    role: "desktop_app",
    ...fields,
    capabilities: CAPABILITIES,
    metadata: {
      runtimeCapabilities: RUNTIME_CAPABILITIES,
      ...(typeof workspaceId === "string" && { workspaceId }),
    },
    timestamp: new Date().toISOString(),
  };
}

export function installGatewaySocketDouble(double: NativeDouble): void {
  let socket: WebSocket | null = null;

  double.handle("ws_connect", (args) => {
    const opts = args.opts as Record<string, unknown>;
    const channel = args.events;
    socket?.close();
    const ws = new WebSocket(String(opts.url));
    socket = ws;
    const relay = (event: unknown) => {
      if (socket === ws) double.sendToChannel(channel, event);
    };
    relay({ kind: "status", status: "connecting" });
    ws.onopen = () => {
      ws.send(JSON.stringify(hello(opts)));
      relay({ kind: "status", status: "connected" });
    };
    ws.onmessage = (event: MessageEvent<string>) => {
      relay({ kind: "message", data: JSON.parse(event.data) as unknown });
    };
    ws.onclose = () => {
      relay({ kind: "status", status: "reconnecting" });
      if (socket === ws) socket = null;
    };
    return null;
  });
  double.handle("ws_send", (args) => {
    if (socket?.readyState !== WebSocket.OPEN) throw new Error("ws not connected");
    socket.send(String(args.json));
    return null;
  });
  double.handle("ws_disconnect", () => {
    const closing = socket;
    socket = null;
    closing?.close();
    return null;
  });
}
