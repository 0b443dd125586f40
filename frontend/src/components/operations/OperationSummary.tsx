// "Operation summary": the cockpit's live counters, each a jump to its section when non-zero.
import { countTone } from "../../lib/operations/tones";
import { usePendingApprovalCount, useRunningCommandCount } from "./cockpit-counts";
import { COCKPIT_ANCHORS, jumpTo } from "./cockpit-anchors";
import { CockpitPanel, CockpitPlace, Counter } from "./CockpitParts";

export function OperationSummary() {
  const pendingApprovals = usePendingApprovalCount();
  const runningCommands = useRunningCommandCount();
  return (
    <CockpitPanel title="Operation summary" meta="Live counters" className="qv-ops-summary">
      <div className="qv-ops-counters">
        <Counter
          label="Pending approvals"
          value={pendingApprovals}
          tone={countTone(pendingApprovals, "wait", "ready")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.approvals)}
        />
        <CockpitPlace name="active-agents-counter" />
        <Counter
          label="Running commands"
          value={runningCommands}
          tone={countTone(runningCommands, "wait", "idle")}
          onJump={() => jumpTo(COCKPIT_ANCHORS.commands)}
        />
        <CockpitPlace name="checkpoints-counter" />
        <CockpitPlace name="preview-tunnels-counter" />
      </div>
    </CockpitPanel>
  );
}
