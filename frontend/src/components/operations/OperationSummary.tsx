// "Operation summary": the cockpit's live counters, each a jump to its section when non-zero.
import { countTone } from "./tones";
import {
  useCheckpointCounts,
  useConversationAgentCounts,
  usePendingApprovalCount,
  useRunningCommandCount,
} from "./cockpit-counts";
import { COCKPIT_ANCHORS, jumpTo } from "./cockpit-anchors";
import { CockpitPanel, CockpitPlace, Counter } from "./CockpitParts";

export function OperationSummary() {
  const pendingApprovals = usePendingApprovalCount();
  const runningCommands = useRunningCommandCount();
  const activeAgents = useConversationAgentCounts().active;
  const checkpoints = useCheckpointCounts().all;
  return (
    <CockpitPanel title="Operation summary" meta="Live counters" className="qv-ops-summary">
      <div className="qv-ops-counters">
        <Counter
          label="Pending approvals"
          value={pendingApprovals}
          tone={countTone(pendingApprovals, "wait", "ready")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.approvals)}
        />
        <Counter
          label="Active agents"
          value={activeAgents}
          tone={countTone(activeAgents, "wait", "idle")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.agents)}
        />
        <Counter
          label="Running commands"
          value={runningCommands}
          tone={countTone(runningCommands, "wait", "idle")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.commands)}
        />
        <Counter
          label="Checkpoints"
          value={checkpoints}
          tone={countTone(checkpoints, "ready", "idle")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.checkpoints)}
        />
        <CockpitPlace name="preview-tunnels-counter" />
      </div>
    </CockpitPanel>
  );
}
