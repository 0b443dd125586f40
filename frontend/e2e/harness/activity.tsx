// The page's real root, signed in with a workspace open, its gateway session over a real
// WebSocket to the test's fake gateway; its chat view draws the activity strip, and for the reply
// that streams the live work trailer or the work rail. What the stores hold and the agent's state
// label are offered to the test on window.__e2e.
import { flushSync } from "react-dom";
import { App } from "../../src/App";
import { renderPage } from "../../src/app/page-root";
import { useAgentState } from "../../src/hooks/use-agent-state";
import { useActivityStore, type ToolActivity } from "../../src/stores/activity-store";
import { useApprovalStore } from "../../src/stores/approval-store";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useSessionStore } from "../../src/stores/session-store";
import { installRelayedDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function AgentLabel() {
  const { primaryLabel } = useAgentState();
  return <span hidden data-agent-label={primaryLabel} />;
}

function benchTool(index: number, status: ToolActivity["status"]): ToolActivity {
  return {
    id: `tool:b${index}`,
    kind: "tool",
    ts: index,
    // The page opens no conversation without a gateway: the records of "none" are shown.
    conversationId: null,
    targetSession: null,
    toolId: `b${index}`,
    name: index % 2 === 0 ? "read_file" : "run_command",
    argsPreview: JSON.stringify(
      index % 2 === 0 ? { path: `src/file-${index}.ts` } : { command: `npm run step-${index}` },
    ),
    status,
    executionTimeMs: index % 900,
  };
}

const activityBench = {
  fill(count: number) {
    useActivityStore.setState({
      items: Array.from({ length: count }, (_, index) => benchTool(index, "completed")),
    });
  },
  update(index: number) {
    const started = performance.now();
    flushSync(() => {
      const status = index % 3 === 0 ? "failed" : "running";
      useActivityStore.getState().upsert({ ...benchTool(index, status), ts: index });
    });
    // Layout is part of drawing the change.
    document.body.getBoundingClientRect();
    return performance.now() - started;
  },
};

function start(): void {
  installRelayedDouble(window.__QV_HARNESS__ ?? {});
  renderSignedIn(<App auth={null} />);
  renderPage(document.body.appendChild(document.createElement("div")), <AgentLabel />);
  window.__activityBench = activityBench;
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    conversationId: () => useSessionStore.getState().conversationId,
    activity: () => useActivityStore.getState().items,
    pendingApprovals: () => useApprovalStore.getState().pending,
    lastError: () => useConnectionStore.getState().lastError,
    agentLabel: () =>
      document.querySelector("[data-agent-label]")?.getAttribute("data-agent-label"),
  };
}

start();
