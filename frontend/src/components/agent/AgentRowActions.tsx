// The buttons of one agent's row, by its status: one action at a time, its running label shown
// while it is on its way. The gateway's answer, not the click, moves the agent.
import { useState } from "react";
import { useRuntimeActions, type RuntimeActions } from "../../hooks/use-runtime-actions";
import { failureText } from "../../lib/failure-text";
import type { AgentEntry } from "../../stores/agent-store";
import { actionLabels, DANGEROUS_ACTIONS, rowActions, type AgentAction } from "./agent-panel-model";

function send(actions: RuntimeActions, action: AgentAction, agent: AgentEntry): Promise<void> {
  const pending = agent.pendingApproval;
  switch (action) {
    case "approve":
      return pending === undefined
        ? actions.approveBackgroundAgentPlan(agent.id)
        : actions.approveBackgroundAgentTool(agent.id, pending.id);
    case "reject":
      return pending === undefined
        ? actions.rejectBackgroundAgentPlan(agent.id)
        : actions.rejectBackgroundAgentTool(agent.id, pending.id);
    case "logs":
      return actions.getBackgroundAgentLogs(agent.id);
    case "artifacts":
      return actions.getBackgroundAgentArtifacts(agent.id);
    case "timeline":
      return actions.getBackgroundAgentTimeline(agent.id);
    case "pause":
      return actions.pauseBackgroundAgent(agent.id);
    case "resume":
      return actions.resumeBackgroundAgent(agent.id);
    case "accept":
      return actions.acceptBackgroundAgent(agent.id);
    case "revert":
      return actions.revertBackgroundAgent(agent.id);
    case "cancel":
      return actions.cancelBackgroundAgent(agent.id);
  }
}

/** What a decision was made on: it stays made until the agent's status or approval moves. */
interface Decided {
  status: AgentEntry["status"];
  approvalId: string | null;
}

const isDecision = (action: AgentAction) => action === "approve" || action === "reject";

export function AgentRowActions({
  agent,
  onError,
}: {
  agent: AgentEntry;
  /** The row's error line: a text, or null to clear it. */
  onError: (text: string | null) => void;
}) {
  const actions = useRuntimeActions();
  const [running, setRunning] = useState<AgentAction | null>(null);
  const [decided, setDecided] = useState<Decided | null>(null);
  const available = rowActions(agent);
  if (available.length === 0) return null;
  const approvalId = agent.pendingApproval?.id ?? null;
  // A second, contrary decision would race the first at the gateway.
  const decisionLocked = decided?.status === agent.status && decided.approvalId === approvalId;

  const run = async (action: AgentAction) => {
    if (running !== null) return;
    setRunning(action);
    onError(null);
    try {
      await send(actions, action, agent);
      if (isDecision(action)) setDecided({ status: agent.status, approvalId });
    } catch (error) {
      const idle = actionLabels(action, agent).idle.toLowerCase();
      onError(failureText(error, `Background agent ${idle} failed`));
    } finally {
      setRunning(null);
    }
  };

  return (
    <div className="qv-agent-row__actions">
      {available.map((action) => {
        const labels = actionLabels(action, agent);
        const danger = DANGEROUS_ACTIONS.has(action);
        return (
          <button
            key={action}
            type="button"
            className={`qv-button qv-agent-action${danger ? " qv-agent-action--danger" : ""}`}
            disabled={running !== null || (isDecision(action) && decisionLocked)}
            onClick={() => void run(action)}
          >
            {running === action ? labels.running : labels.idle}
          </button>
        );
      })}
    </div>
  );
}
