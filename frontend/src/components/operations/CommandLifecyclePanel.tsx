// "Command lifecycle": the agent's latest shell runs with their live output, one by one or all
// at once cancellable while they run.
import { useState } from "react";
import { cancelTool } from "../../lib/exec-tool";
import {
  commandStatusText,
  commandTitle,
  commandTone,
  commandWhere,
  outputTail,
  runningRequestIds,
  SHOWN_COMMAND_RUNS,
} from "./command-rows";
import { useCommandStore, type CommandRun } from "../../stores/command-store";
import { CockpitPanel, EmptyState, ToneDot } from "./CockpitParts";
import { COCKPIT_ANCHORS } from "./cockpit-anchors";

/** Asks the core to stop the run; a failure shows on the run itself when it ends. */
function cancelRun(requestId: string): Promise<unknown> {
  return cancelTool(requestId).catch(() => undefined);
}

function CommandRow({ run }: { run: CommandRun }) {
  const tone = commandTone(run.status);
  const output = outputTail(run);
  return (
    <li className="qv-ops-command" data-request-id={run.requestId} data-tone={tone}>
      <div className="qv-ops-command__head">
        <ToneDot tone={tone} />
        <code className="qv-ops-command__title">{commandTitle(run)}</code>
        <span className="qv-ops-command__status" data-tone={tone}>
          {commandStatusText(run.status)}
        </span>
        {run.status === "running" && (
          <button type="button" className="qv-button" onClick={() => void cancelRun(run.requestId)}>
            Cancel
          </button>
        )}
      </div>
      <p className="qv-ops-row__detail">{commandWhere(run)}</p>
      {output !== "" && <pre className="qv-ops-output">{output}</pre>}
    </li>
  );
}

export function CommandLifecyclePanel() {
  const runs = useCommandStore((state) => state.runs);
  const [cancelling, setCancelling] = useState(false);
  const running = runningRequestIds(runs);
  const cancelAll = async () => {
    if (running.length === 0 || cancelling) return;
    setCancelling(true);
    try {
      await Promise.allSettled(running.map(cancelRun));
    } finally {
      setCancelling(false);
    }
  };
  const shown = runs.slice(0, SHOWN_COMMAND_RUNS);
  return (
    <CockpitPanel
      title="Command lifecycle"
      meta={`${running.length} running`}
      anchor={COCKPIT_ANCHORS.commands}
    >
      {running.length > 0 && (
        <div className="qv-ops-toolbar">
          <button
            type="button"
            className="qv-button"
            disabled={cancelling}
            onClick={() => void cancelAll()}
          >
            {cancelling ? "Cancelling…" : `Cancel all (${running.length})`}
          </button>
        </div>
      )}
      {shown.length === 0 ? (
        <EmptyState
          title="No command runs yet"
          detail="Desktop command execution, live output, timeout, and cancel state will appear here."
        />
      ) : (
        <ul className="qv-ops-list">
          {shown.map((run) => (
            <CommandRow key={run.requestId} run={run} />
          ))}
        </ul>
      )}
    </CockpitPanel>
  );
}
