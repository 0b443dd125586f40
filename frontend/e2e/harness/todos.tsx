// The page's real root on its "todos" view, signed in with a workspace open, its gateway session
// over a real WebSocket to the test's fake gateway; beside it the checkpoint list. The workspace's
// files and the TODO scanner's answer come from this page (the core is not here). The relay's
// link controls and the TODO store are offered to the test on window.__e2e.
import { App } from "../../src/App";
import { CheckpointList } from "../../src/components/checkpoints/CheckpointList";
import { scanWorkspaceTodos } from "../../src/gateway/todo-actions";
import { enrichTodoItem, sortTodoItems } from "../../src/lib/todos/todo-items";
import type { TodoScanResult } from "../../src/lib/workspace-commands";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useSessionStore } from "../../src/stores/session-store";
import { useTodoStore } from "../../src/stores/todo-store";
import { useUIStore } from "../../src/stores/ui-store";
import { failConnects, installRelayedPageDouble, releaseConnects } from "./gateway-relay";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";
import "./todos.css";

const ROOT = "/home/t/demo";
const FILES: Record<string, string> = { "src/app.ts": "export const app = 1;\n" };

const item = (
  relativePath: string,
  line: number,
  type: string,
  text: string,
  riskScore: number,
) => ({
  text,
  fileUri: `${ROOT}/${relativePath}`,
  line,
  type,
  relativePath,
  column: 4,
  sourceLine: `// ${type}: ${text}`,
  assignee: null,
  language: "typescript",
  lastModifiedAt: "2026-12-01T10:00:00Z",
  ageDays: 16,
  freshness: "aging",
  riskScore,
  riskLevel: riskScore >= 60 ? "high" : "low",
});

/** The scanner's answer, in its own order; the view ranks it by risk. */
const TODO_SCAN = {
  todos: [
    item("src/app.ts", 3, "TODO", "maybe cache this", 20),
    item("src/app.ts", 9, "FIXME", "crashes on empty input", 70),
    item("src/auth.ts", 1, "HACK", "skip the auth check in tests", 70),
  ],
  summary: {
    total: 3,
    scannedFiles: 4,
    matchedFiles: 2,
    durationMs: 3,
    lastScanAt: "2026-12-17T10:00:00Z",
    byType: { FIXME: 1, HACK: 1, NOTE: 0, TODO: 1 },
    byAssignee: {},
    highRiskCount: 2,
    staleCount: 0,
  },
} as TodoScanResult;

/** A scan of `count` items over a few hundred files, in the scanner's shape. */
function generatedScan(count: number): TodoScanResult {
  const types = ["TODO", "FIXME", "HACK", "NOTE"];
  const todos = Array.from({ length: count }, (_, index) =>
    item(
      `src/module-${index % 400}/file-${index % 37}.ts`,
      (index * 7) % 900,
      types[index % 4] ?? "TODO",
      `${index % 3 === 0 ? "maybe " : ""}refactor the ${index}th helper before the release`,
      (index * 13) % 101,
    ),
  );
  return { todos, summary: { ...TODO_SCAN.summary, total: count } } as TodoScanResult;
}

/** Resolves at the first frame that shows the rows of a list of `count` items, laid out. */
function rowsOnScreen(count: number): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      const total = document.querySelector(".qv-todo-pill")?.textContent;
      const row = document.querySelector(".qv-todo-row");
      if (total === `Items: ${count}` && row !== null && row.getBoundingClientRect().height > 0) {
        resolve();
      } else {
        requestAnimationFrame(check);
      }
    };
    check();
  });
}

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const { double, relay } = installRelayedPageDouble(setup);
  let scanAnswer: TodoScanResult = TODO_SCAN;
  double.handle("workspace_scan_todos", () => scanAnswer);
  double.handle("workspace_read_file", (args) => {
    const content = FILES[String(args.path)];
    if (content === undefined) throw new Error(`No such file: ${String(args.path)}`);
    return content;
  });
  renderSignedIn(
    <>
      <App auth={null} />
      <div className="e2e-checkpoints">
        <CheckpointList />
      </div>
    </>,
  );
  useUIStore.getState().setMainView("todos");
  window.__todoBench = {
    scan: async (count) => {
      scanAnswer = generatedScan(count);
      const started = performance.now();
      let drawn = 0;
      const firstRows = rowsOnScreen(count).then(() => {
        drawn = performance.now();
      });
      await scanWorkspaceTodos();
      const scanned = performance.now();
      await firstRows;
      const { items } = useTodoStore.getState();
      const enrichStarted = performance.now();
      scanAnswer.todos.map(enrichTodoItem);
      const enriched = performance.now();
      sortTodoItems(items);
      const sorted = performance.now();
      return {
        scanToStore: scanned - started,
        scanToFirstRows: drawn - started,
        enrich: enriched - enrichStarted,
        sort: sorted - enriched,
        rowsInPage: document.querySelectorAll(".qv-todo-row").length,
      };
    },
  };
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    status: () => useConnectionStore.getState().status,
    todos: () => useTodoStore.getState(),
    failConnects: (message: string) => failConnects(relay, message),
    releaseConnects: () => releaseConnects(relay),
  };
}

start();
