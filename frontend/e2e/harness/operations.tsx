// The page's real root, signed in with a workspace open and showing the operations view, its
// gateway session over a real WebSocket to the test's fake gateway. The core's MCP commands
// answer here: a started server offers two tools, and a shell tool runs until it is cancelled. What the stores hold, the MCP starts the page
// asked for and a switch that fails the next gateway send are offered on window.__e2e; the
// benchmark's measurements on window.__operationsBench.
import { flushSync } from "react-dom";
import { App } from "../../src/App";
import type { FileEntry } from "../../src/lib/workspace-commands";
import { useCommandStore } from "../../src/stores/command-store";
import { useMcpManagerStore } from "../../src/stores/mcp-manager-store";
import { useSessionStore } from "../../src/stores/session-store";
import { useUIStore } from "../../src/stores/ui-store";
import { useWorkspaceStore } from "../../src/stores/workspace-store";
import { installRelayedPageDouble } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

const CATALOG = {
  tools: [{ name: "echo", description: "Echoes its input" }, { name: "add" }],
  resources: [],
  prompts: [],
  protocolVersion: "2024-11-05",
  transport: "stdio",
  featureSupport: { tools: true, resources: false, prompts: false },
};

function indexedFile(at: number): FileEntry {
  const relPath = `packages/pkg-${at % 97}/src/module-${at}.ts`;
  return {
    kind: "file",
    size: 1,
    path: `/w/${relPath}`,
    relPath,
    name: `module-${at}.ts`,
    mtime: 0,
  };
}

/** Layout is part of drawing a change. */
function timed(change: () => void): number {
  const started = performance.now();
  flushSync(change);
  document.body.getBoundingClientRect();
  return performance.now() - started;
}

const operationsBench = {
  index(count: number) {
    useWorkspaceStore.setState({
      files: Array.from({ length: count }, (_, at) => indexedFile(at)),
    });
  },
  /** Milliseconds to filter and draw the picker for the text typed so far. */
  type(text: string) {
    const input = document.querySelector<HTMLInputElement>(
      'input[aria-label="Filter workspace files"]',
    );
    if (input === null) throw new Error("no filter input");
    // React reads the value through the element's own setter, as typing sets it.
    const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
    return timed(() => {
      value?.set?.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  },
  async openWhileStreaming(chunksPerSecond: number, seconds: number) {
    useUIStore.getState().setMainView("chat");
    useCommandStore.getState().start({ requestId: "bench", tool: "run_command", command: "yes" });
    const longTasks: number[] = [];
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longTasks.push(entry.duration);
    });
    observer.observe({ type: "longtask" });
    const started = performance.now();
    let chunks = 0;
    // Timers fire every few milliseconds at best: each tick sends the chunks that are due.
    const pump = setInterval(() => {
      const due = Math.floor(((performance.now() - started) / 1000) * chunksPerSecond);
      for (; chunks < due; chunks += 1) {
        useCommandStore
          .getState()
          .appendOutput("bench", "stdout", `chunk ${chunks} of the stream\n`);
      }
    }, 4);
    const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
    await pause(500);
    const openMs = timed(() => useUIStore.getState().setMainView("operations"));
    await pause(seconds * 1000 - 500);
    clearInterval(pump);
    const elapsed = (performance.now() - started) / 1000;
    // Long tasks are reported after they end.
    await pause(100);
    observer.disconnect();
    return { openMs, chunks, elapsed, longTasks };
  },
};

function start(): void {
  const { double, relay } = installRelayedPageDouble(window.__QV_HARNESS__ ?? {});
  double.handle("workspace_list_files", () => []);
  const mcpStarts: unknown[] = [];
  double.handle("mcp_start_server", (args) => {
    const config = args.config as { serverId: string };
    mcpStarts.push(config);
    return { serverId: config.serverId, catalog: CATALOG };
  });
  double.handle("mcp_stop_server", () => null);
  // A shell tool runs until it is cancelled, as a long command does in the core.
  const running = new Map<string, (result: unknown) => void>();
  double.handle(
    "exec_tool",
    (args) => new Promise((resolve) => running.set(String(args.requestId), resolve)),
  );
  double.handle("cancel_tool", (args) => {
    const finish = running.get(String(args.requestId));
    running.delete(String(args.requestId));
    finish?.({
      success: false,
      error: "command cancelled on desktop",
      result: { cancelled: true },
    });
    return { success: finish !== undefined };
  });
  useUIStore.getState().setMainView("operations");
  renderSignedIn(<App auth={null} />);
  window.__operationsBench = operationsBench;
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    mcp: () => useMcpManagerStore.getState(),
    mcpStarts: () => mcpStarts,
    failNextSend: () => {
      relay.failNextSend = true;
    },
  };
}

start();
