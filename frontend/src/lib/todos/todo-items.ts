// TODO items as the views keep them: a scan item with an id, and the priority and category read
// from its text; the list's order; the riskiest items the cockpit offers as context.
import type { TodoMarker, TodoScanItem } from "../workspace-commands";
import { todoItemId } from "../workspace/todo-id";

export type TodoPriority = "low" | "medium" | "high";

/**
 * A scanned or gateway-reported item. Gateway items may carry class names this page does not
 * know, so the classes are plain texts here.
 */
export interface TodoItem extends Omit<TodoScanItem, "freshness" | "riskLevel"> {
  id: string;
  freshness?: string;
  riskLevel?: string;
  priority?: string;
  category?: string;
}

const HIGH_WORDS = ["urgent", "critical", "important", "asap", "security"];
const LOW_WORDS = ["maybe", "consider", "nice to have", "optional"];

/** The first rule that matches wins: a FIXME is high even when it says "maybe". */
export function inferTodoPriority(type: TodoMarker, text: string): TodoPriority {
  const lower = text.toLowerCase();
  if (type === "FIXME" || HIGH_WORDS.some((word) => lower.includes(word))) return "high";
  if (type === "NOTE" || LOW_WORDS.some((word) => lower.includes(word))) return "low";
  return "medium";
}

// Plain substring tests in this order: "latest" counts as testing, "prefix" as a bug fix.
const CATEGORY_WORDS: readonly (readonly [string, readonly string[]])[] = [
  ["refactoring", ["refactor", "cleanup", "clean up"]],
  ["testing", ["test", "spec", "coverage"]],
  ["documentation", ["doc", "comment", "readme"]],
  ["performance", ["perf", "performance", "optimize", "slow"]],
  ["security", ["security", "auth", "permission", "vulnerability"]],
  ["bugfix", ["bug", "fix", "error", "issue"]],
  ["feature", ["feature", "implement", "add"]],
  ["deprecation", ["deprecate", "remove", "delete"]],
];

export function inferTodoCategory(text: string): string {
  const lower = text.toLowerCase();
  const row = CATEGORY_WORDS.find(([, words]) => words.some((word) => lower.includes(word)));
  return row?.[0] ?? "general";
}

/** A scan item as the store keeps it. */
export function enrichTodoItem(item: TodoScanItem): TodoItem {
  return {
    id: todoItemId(item.fileUri, item.line),
    ...item,
    priority: inferTodoPriority(item.type, item.text),
    category: inferTodoCategory(item.text),
  };
}

const TYPE_ORDER: Readonly<Record<string, number>> = { FIXME: 0, HACK: 1, TODO: 2, NOTE: 3 };
const collator = new Intl.Collator();

const risk = (item: TodoItem) => item.riskScore ?? 0;
const place = (item: TodoItem) => item.relativePath ?? item.fileUri;

function compareTodos(a: TodoItem, b: TodoItem): number {
  return (
    risk(b) - risk(a) ||
    (TYPE_ORDER[a.type] ?? 4) - (TYPE_ORDER[b.type] ?? 4) ||
    collator.compare(place(a), place(b)) ||
    a.line - b.line
  );
}

/** Riskiest first; then FIXME, HACK, TODO, NOTE; then by path and line. */
export function sortTodoItems(items: readonly TodoItem[]): TodoItem[] {
  return [...items].sort(compareTodos);
}

/** The `count` items of highest risk; equal risks keep the list's order. */
export function riskiestTodos(items: readonly TodoItem[], count: number): TodoItem[] {
  return [...items].sort((a, b) => risk(b) - risk(a)).slice(0, count);
}

/** The gateway's categories with their sizes, largest first, then by name; at most `limit`. */
export function categoryCounts(
  categories: Readonly<Record<string, readonly TodoItem[]>>,
  limit = 8,
): { name: string; count: number }[] {
  return Object.entries(categories)
    .map(([name, items]) => ({ name, count: items.length }))
    .sort((a, b) => b.count - a.count || collator.compare(a.name, b.name))
    .slice(0, limit);
}
