// The MCP servers the gateway knows for the account: their state, starting, stopping and
// uninstalling them, the marketplace, and a server of the user's own.
import { useEffect } from "react";
import { mcpEnabled } from "../readiness";
import { useCapabilityStore } from "../../../stores/capability-store";
import { useMcpManagerStore } from "../../../stores/mcp-manager-store";
import { ErrorBox, ToneDot } from "../CockpitParts";
import { CustomServerForm } from "./CustomServerForm";
import { hydrateMcpServers } from "./hydrate";
import { McpMarketplace } from "./McpMarketplace";
import { McpServerRow } from "./McpServerRow";

function McpUnsupported() {
  const role = useCapabilityStore((state) => state.features.role);
  return (
    <div className="qv-ops-mcp-off">
      <div className="qv-ops-group__head">
        <ToneDot tone="idle" />
        <span>MCP servers</span>
        <span className="qv-ops-tag">Unsupported on Desktop</span>
      </div>
      <p className="qv-ops-muted">
        Desktop MCP runs as a native Desktop runner and never depends on VSCode. This session did
        not negotiate <code>mcp</code> or <code>workspace_mcp</code>, so discovery and execution
        stay disabled for this runtime.
      </p>
      <p className="qv-ops-muted">
        {mcpEnabled(role)
          ? "Allowed by your plan but Desktop has not negotiated the MCP runner yet."
          : "MCP is not part of the Desktop runtime contract for this client."}
      </p>
      <div className="qv-ops-dashed">
        <div className="qv-ops-group__head">
          <span>Server lifecycle</span>
          <span className="qv-ops-tag">disabled</span>
        </div>
        <p className="qv-ops-muted">
          Future states: installed → configured → starting → running → stopped/failed/uninstalling.
          Tool approval gating will be driven by capability state, not static fake tools.
        </p>
      </div>
    </div>
  );
}

function McpServers() {
  const servers = useMcpManagerStore((state) => state.servers);
  const error = useMcpManagerStore((state) => state.error);
  return (
    <div className="qv-ops-mcp">
      {error !== null && <ErrorBox text={error} />}
      {servers.length > 0 && (
        <ul className="qv-ops-list" aria-label="Installed MCP servers">
          {servers.map((server) => (
            <McpServerRow key={server.id} server={server} />
          ))}
        </ul>
      )}
      <McpMarketplace />
      <CustomServerForm />
    </div>
  );
}

export function McpManagerPanel() {
  const hydrated = useCapabilityStore((state) => state.hydrated);
  const enabled = useCapabilityStore((state) => mcpEnabled(state.features.client));
  useEffect(() => {
    if (hydrated && enabled) hydrateMcpServers();
  }, [hydrated, enabled]);
  if (!hydrated) return <p className="qv-ops-muted">Waiting for capability handshake…</p>;
  return enabled ? <McpServers /> : <McpUnsupported />;
}
