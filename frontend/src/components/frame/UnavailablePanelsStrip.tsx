import { StatusDot } from "@quorvantel/shared-ui";
import { useCapabilityStore } from "../../stores/capability-store";
import "./UnavailableState.css";

const PANELS = [
  {
    title: "MCP",
    capability: "mcp",
    description: "Connect Model Context Protocol servers as tools",
    note: "Desktop MCP needs a native MCP host before this surface can run locally.",
  },
  {
    title: "Terminal",
    capability: "terminal",
    description: "Run and stream shell commands in the workspace",
    note: "Desktop can execute terminal tools in its own workspace runtime.",
  },
  {
    title: "Preview",
    capability: "preview",
    description: "Live preview panel for web and UI work",
    note: "Desktop can scan local ports and manage preview tunnels for its own workspace.",
  },
  {
    title: "Browser",
    capability: "browser",
    description: "Headless browser automation tools",
    note: "Desktop browser actions stay unavailable until a native browser runtime and review surface are shipped.",
  },
  {
    title: "File Diff",
    capability: "file_diff",
    description: "Review workspace git diffs from the Desktop runtime",
    note: "File diff requires a Desktop build that advertises file_diff and workspace_git.",
  },
] as const;

/** The "Surfaces" list of the settings page: what this session can render or run natively. */
export function UnavailablePanelsStrip() {
  const hydrated = useCapabilityStore((state) => state.hydrated);
  const features = useCapabilityStore((state) => state.features);
  return (
    <section className="qv-surfaces" aria-label="Desktop surfaces">
      <header className="qv-surfaces__header">
        <h3>Surfaces</h3>
        {hydrated && (
          <span
            className="qv-surfaces__runtime"
            title="What this Desktop session can render or execute natively."
          >
            Desktop runtime
          </span>
        )}
      </header>
      {!hydrated && <div className="qv-surfaces__row">Waiting for capability handshake…</div>}
      {hydrated &&
        PANELS.map((panel) => {
          const available = features.client[panel.capability] === true;
          const tooltip = available
            ? "Active on this Desktop session"
            : features.role[panel.capability] === true
              ? "Allowed by your plan. Not wired up in Desktop yet."
              : "Not available on Desktop.";
          return (
            <div
              key={panel.capability}
              className="qv-surfaces__row"
              data-panel={panel.capability}
              data-available={String(available)}
            >
              <div className="qv-surfaces__row-head">
                <StatusDot tone={available ? "ready" : "idle"} />
                <span className="qv-surfaces__title">{panel.title}</span>
                <span className="qv-surfaces__status" title={tooltip}>
                  {available ? "Active" : "Unsupported on Desktop"}
                </span>
              </div>
              <p className="qv-surfaces__body">{available ? panel.description : panel.note}</p>
            </div>
          );
        })}
    </section>
  );
}
