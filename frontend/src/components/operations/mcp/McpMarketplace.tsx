// The gateway's marketplace of MCP servers not yet installed for the account.
import { installMcpServer } from "../../../gateway/mcp-runtime";
import { useMcpManagerStore } from "../../../stores/mcp-manager-store";
import { hydrateMcpServers } from "./hydrate";

const SHOWN_SERVERS = 6;

export function McpMarketplace() {
  const available = useMcpManagerStore((state) => state.availableServers);
  const busyIds = useMcpManagerStore((state) => state.busyServerIds);
  if (available.length === 0) {
    return <p className="qv-ops-dashed">No marketplace servers available for this account.</p>;
  }
  return (
    <div className="qv-ops-marketplace" role="group" aria-label="Marketplace">
      <div className="qv-ops-toolbar">
        <h4 className="qv-ops-subtitle">Marketplace</h4>
        <button type="button" className="qv-button" onClick={hydrateMcpServers}>
          Refresh
        </button>
      </div>
      <ul className="qv-ops-list">
        {available.slice(0, SHOWN_SERVERS).map((server) => (
          <li key={server.id} className="qv-ops-mcp-server" data-server-id={server.id}>
            <div className="qv-ops-command__head">
              <span className="qv-ops-strong">{server.displayName}</span>
              <span className="qv-ops-spacer" />
              <button
                type="button"
                className="qv-button"
                disabled={busyIds.includes(server.id)}
                title={`Install ${server.displayName}`}
                onClick={() => void installMcpServer(server.id)}
              >
                Install
              </button>
            </div>
            {server.description !== undefined && (
              <p className="qv-ops-row__detail qv-ops-clamp">{server.description}</p>
            )}
            <p className="qv-ops-row__detail">
              {`${server.toolCount ?? 0} tools`}
              {server.command !== undefined && <code> {server.command}</code>}
            </p>
          </li>
        ))}
      </ul>
    </div>
  );
}
