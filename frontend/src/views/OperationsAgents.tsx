// The operations view as far as it is built: the background agents' panel, scrolling on its own.
// The operations cockpit takes the panel into its right column once it exists.
import { AgentPanel } from "../components/agent/AgentPanel";
import "./OperationsAgents.css";

export function OperationsAgents() {
  return (
    <div className="qv-operations-agents" data-view="operations">
      <section id="cockpit-agents" aria-label="Agents">
        <AgentPanel />
      </section>
    </div>
  );
}
