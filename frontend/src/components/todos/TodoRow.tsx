// One TODO item of the snapshot: its chips, text and place, its source line on demand, and the
// button that hands it to the agent.
import { memo, useState } from "react";
import { basename, pluralize } from "../../lib/labels";
import type { TodoItem } from "../../lib/todos/todo-items";

function riskTone(level: string | undefined): string {
  if (level === "critical" || level === "high") return "danger";
  return level === "medium" ? "warn" : "muted";
}

function riskChip(item: TodoItem): string {
  const level = item.riskLevel ?? "low";
  return item.riskScore === undefined ? level : `${level} · ${item.riskScore}`;
}

function placeOf(item: TodoItem): string {
  const path = item.relativePath ?? (basename(item.fileUri) || item.fileUri);
  return `${path}:${item.line}`;
}

function localTime(text: string | undefined): string | null {
  if (text === undefined) return null;
  const time = new Date(text);
  return Number.isNaN(time.getTime()) ? null : time.toLocaleString();
}

export const TodoRow = memo(function TodoRow({
  item,
  fixing,
  gatewayConnected,
  onRequestFix,
}: {
  item: TodoItem;
  fixing: boolean;
  gatewayConnected: boolean;
  onRequestFix: (id: string) => void;
}) {
  const [expanded, setExpanded] = useState(false);
  const updated = localTime(item.lastModifiedAt);
  return (
    <article className="qv-todo-row" data-todo-id={item.id}>
      <div className="qv-todo-row__chips">
        <span className="qv-todo-chip qv-todo-chip--type">{item.type}</span>
        {item.priority !== undefined && (
          <span className="qv-todo-chip" data-priority={item.priority}>
            {item.priority}
          </span>
        )}
        {item.category !== undefined && <span className="qv-todo-chip">{item.category}</span>}
        <span className="qv-todo-chip" data-tone={riskTone(item.riskLevel)}>
          {riskChip(item)}
        </span>
      </div>
      <p className="qv-todo-row__text">{item.text}</p>
      <p className="qv-todo-row__meta">
        <span className="qv-todo-row__place">{placeOf(item)}</span>
        <span>{item.freshness ?? "recent"}</span>
        {typeof item.assignee === "string" && <span>@{item.assignee}</span>}
        {item.ageDays !== undefined && <span>{pluralize(item.ageDays, "day")} old</span>}
      </p>
      <div className="qv-todo-row__actions">
        <button type="button" onClick={() => setExpanded(!expanded)} aria-expanded={expanded}>
          {expanded ? "Hide context" : "Show context"}
        </button>
        <button
          type="button"
          onClick={() => onRequestFix(item.id)}
          disabled={fixing || !gatewayConnected}
          title={gatewayConnected ? undefined : "Gateway is disconnected"}
        >
          {fixing ? "Fix running…" : "Request fix"}
        </button>
      </div>
      {expanded && (
        <div className="qv-todo-row__context">
          <pre>{item.sourceLine ?? "(no source line)"}</pre>
          <p>File: {item.fileUri}</p>
          {typeof item.language === "string" && <p>Language: {item.language}</p>}
          {updated !== null && <p>Updated: {updated}</p>}
        </div>
      )}
    </article>
  );
});
