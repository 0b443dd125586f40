// "Runtime surfaces": the capability-gated runners, folded away below the cockpit's columns.
import { CockpitPanel, CockpitPlace } from "./CockpitParts";
import { McpManagerPanel } from "./mcp/McpManagerPanel";

export function RuntimeSurfaces() {
  return (
    <details className="qv-ops-surfaces">
      <summary>
        <span className="qv-ops-surfaces__title">Runtime surfaces</span>
        <span className="qv-ops-panel__meta">Browser automation · MCP servers · Inline edit</span>
      </summary>
      <p className="qv-ops-muted">
        Browser automation is active through the Desktop `workspace_browser` runtime. MCP and inline
        edit remain capability-gated until their native Desktop runners are ready.
      </p>
      <CockpitPlace name="browser-automation" />
      <CockpitPanel title="MCP servers" meta="Capability gated">
        <McpManagerPanel />
      </CockpitPanel>
    </details>
  );
}
