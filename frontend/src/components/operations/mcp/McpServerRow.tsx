// One installed MCP server: its state, command, tools, and its start/stop and uninstall buttons.
import { toggleMcpServer, uninstallMcpServer } from "../../../gateway/mcp-runtime";
import {
  mcpServerLabel,
  mcpServerTone,
  useMcpManagerStore,
  type McpServerEntry,
} from "../../../stores/mcp-manager-store";
import { ToneDot } from "../CockpitParts";

const SHOWN_TOOLS = 6;

export function McpServerRow({ server }: { server: McpServerEntry }) {
  const busy = useMcpManagerStore((state) => state.busyServerIds.includes(server.id));
  const running = server.status === "running" || server.status === "starting";
  const tone = mcpServerTone(server.status);
  const name = server.displayName;
  return (
    <li className="qv-ops-mcp-server" data-server-id={server.id} data-tone={tone}>
      <div className="qv-ops-command__head">
        <ToneDot tone={tone} />
        <span className="qv-ops-mcp-server__status">{mcpServerLabel(server.status)}</span>
        <span className="qv-ops-strong">{name}</span>
        <span className="qv-ops-spacer" />
        <button
          type="button"
          className="qv-button"
          disabled={busy}
          title={`${running ? "Stop" : "Start"} ${name}`}
          onClick={() => void toggleMcpServer(server.id, !running)}
        >
          {running ? "Stop" : "Start"}
        </button>
        <button
          type="button"
          className="qv-button"
          disabled={busy}
          title={`Uninstall ${name}`}
          onClick={() => void uninstallMcpServer(server.id)}
        >
          Uninstall
        </button>
      </div>
      <code className="qv-ops-row__detail">{[server.command, ...server.args].join(" ")}</code>
      {server.status === "failed" && server.lastFailureReason !== undefined && (
        <p className="qv-ops-error">{server.lastFailureReason}</p>
      )}
      {server.tools.length > 0 && (
        <ul className="qv-ops-pills">
          {server.tools.slice(0, SHOWN_TOOLS).map((tool) => (
            <li
              key={tool.name}
              className="qv-ops-chip"
              data-tone={tool.requiresApproval ? "wait" : "idle"}
              title={
                tool.requiresApproval
                  ? "Requires Desktop user approval before dispatch"
                  : "Auto-runnable tool"
              }
            >
              {tool.name}
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}
