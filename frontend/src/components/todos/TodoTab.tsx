// The "todos" view: a snapshot of the workspace's TODO, FIXME, HACK and NOTE comments, scanned
// on this machine, shared with the gateway, riskiest first, each one a fix request away.
import { useMemo, useRef } from "react";
import { useShallow } from "zustand/react/shallow";
import { pluralize } from "../../lib/labels";
import { cancelTodoFix, requestTodoFix, scanWorkspaceTodos } from "../../gateway/todo-actions";
import { categoryCounts, sortTodoItems, type TodoItem } from "../../lib/todos/todo-items";
import type { TodoScanSummary } from "../../lib/workspace-commands";
import { useConnectionStore } from "../../stores/connection-store";
import { useTodoStore } from "../../stores/todo-store";
import { useRowVirtualizer, WindowedRows } from "../WindowedRows";
import { TodoRow } from "./TodoRow";
import "./Todos.css";

const ESTIMATED_ROW_PX = 120;

function Pill({ label, value, tone }: { label: string; value: string | number; tone?: string }) {
  return (
    <span className="qv-todo-pill" data-tone={tone}>
      {label}: {value}
    </span>
  );
}

function EmptyState({ summary }: { summary: TodoScanSummary | null }) {
  const { scanning, syncing } = useTodoStore(
    useShallow((state) => ({ scanning: state.scanning, syncing: state.syncing })),
  );
  let title = "No TODO snapshot yet";
  let text = "Run a workspace scan to surface TODOs, FIXMEs, HACKs, and NOTE comments here.";
  if (scanning || syncing) {
    title = scanning ? "Scanning files…" : "Syncing results…";
    text = "Quorvantel is collecting workspace comments and syncing them to the shared backend.";
  } else if (summary !== null) {
    title = "No TODO comments found";
    text = `${pluralize(summary.scannedFiles, "supported file")} scanned; no TODO, FIXME, HACK, or NOTE markers were found.`;
  }
  return (
    <div className="qv-todos__empty" role="status">
      <h3>{title}</h3>
      <p>{text}</p>
    </div>
  );
}

function TodoList({ items }: { items: readonly TodoItem[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const fixing = useTodoStore((state) => state.fixingTodoIds);
  const connected = useConnectionStore((state) => state.status === "connected");
  const virtualizer = useRowVirtualizer(items, scroller, ESTIMATED_ROW_PX);
  const onRequestFix = (id: string) => void requestTodoFix(id);
  return (
    <div ref={scroller} className="qv-todos__list" data-testid="todo-list">
      <WindowedRows
        virtualizer={virtualizer}
        items={items}
        className="qv-todos__rows"
        rowClassName="qv-todos__row"
        renderItem={(item) => (
          <TodoRow
            item={item}
            fixing={fixing.includes(item.id)}
            gatewayConnected={connected}
            onRequestFix={onRequestFix}
          />
        )}
      />
    </div>
  );
}

export function TodoTab() {
  const { items, summary, categories, scanning, syncing, error, activeFix } = useTodoStore(
    useShallow((state) => ({
      items: state.items,
      summary: state.summary,
      categories: state.categories,
      scanning: state.scanning,
      syncing: state.syncing,
      error: state.error,
      activeFix: state.activeFixConversationId,
    })),
  );
  const { status, runtimeState } = useConnectionStore(
    useShallow((state) => ({ status: state.status, runtimeState: state.runtimeState })),
  );
  const sorted = useMemo(() => sortTodoItems(items), [items]);
  const chips = useMemo(() => categoryCounts(categories), [categories]);
  const lastScan = summary === null ? null : new Date(summary.lastScanAt);
  return (
    <section className="qv-todos" data-view="todos" aria-label="Todos">
      <header className="qv-todos__header">
        <div>
          <p className="qv-todos__label">Todos</p>
          <h2>Code debt snapshot</h2>
          <p className="qv-todos__lead">
            TODO / FIXME / HACK / NOTE comments scanned across this workspace. Sync, score risk, and
            hand off fix requests to the same agent surface.
          </p>
        </div>
        <div className="qv-todos__actions">
          {activeFix !== null && (
            <button type="button" onClick={() => void cancelTodoFix()}>
              Cancel active fix
            </button>
          )}
          <button
            type="button"
            className="qv-todos__scan"
            onClick={() => void scanWorkspaceTodos()}
            disabled={scanning || syncing}
          >
            {scanning ? "Scanning…" : syncing ? "Syncing…" : "Scan workspace"}
          </button>
        </div>
      </header>
      <div className="qv-todos__pills">
        <Pill label="Items" value={summary?.total ?? items.length} />
        <Pill label="Scanned" value={summary?.scannedFiles ?? 0} />
        <Pill label="Matched" value={summary?.matchedFiles ?? 0} />
        <Pill label="High risk" value={summary?.highRiskCount ?? 0} tone="warn" />
        <Pill label="Stale" value={summary?.staleCount ?? 0} />
        <Pill
          label="Gateway"
          value={status}
          {...(status === "connected" ? {} : { tone: "danger" })}
        />
        <Pill label="Runtime" value={runtimeState} />
        {lastScan !== null && !Number.isNaN(lastScan.getTime()) && (
          <span className="qv-todos__last-scan">Last scan {lastScan.toLocaleString()}</span>
        )}
      </div>
      {chips.length > 0 && (
        <div className="qv-todos__categories">
          {chips.map((chip) => (
            <span key={chip.name} className="qv-todo-chip">
              {chip.name}: {chip.count}
            </span>
          ))}
        </div>
      )}
      {error !== null && (
        <p className="qv-todos__error" role="alert">
          {error}
        </p>
      )}
      {sorted.length === 0 ? <EmptyState summary={summary} /> : <TodoList items={sorted} />}
    </section>
  );
}
