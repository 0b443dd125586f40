// TODO lists the gateway sends: an item or summary with a required field missing or of the
// wrong kind is dropped; optional fields of the wrong kind are left out.
import { isObject } from "../json";
import type { TodoMarker, TodoScanSummary } from "../workspace-commands";
import type { TodoItem } from "./todo-items";

const MARKERS: readonly string[] = ["TODO", "FIXME", "HACK", "NOTE"];
const OPTIONAL_TEXTS = [
  "relativePath",
  "sourceLine",
  "assignee",
  "language",
  "lastModifiedAt",
  "freshness",
  "riskLevel",
  "priority",
  "category",
] as const;
const OPTIONAL_NUMBERS = ["column", "ageDays", "riskScore"] as const;

const isText = (value: unknown): value is string => typeof value === "string" && value !== "";
const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export function coerceTodoItem(value: unknown): TodoItem | null {
  if (!isObject(value)) return null;
  const { id, text, fileUri, type, line } = value;
  if (!isText(id) || !isText(text) || !isText(fileUri) || !isFiniteNumber(line)) return null;
  if (!isText(type) || !MARKERS.includes(type)) return null;
  const item: TodoItem = { id, text, fileUri, line, type: type as TodoMarker };
  const optional = item as unknown as Record<string, unknown>;
  for (const key of OPTIONAL_TEXTS) if (isText(value[key])) optional[key] = value[key];
  for (const key of OPTIONAL_NUMBERS) if (isFiniteNumber(value[key])) optional[key] = value[key];
  return item;
}

export function coerceTodoItems(value: unknown): TodoItem[] {
  if (!Array.isArray(value)) return [];
  return value.map(coerceTodoItem).filter((item): item is TodoItem => item !== null);
}

function numericEntries(value: unknown): Record<string, number> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter(
      (entry): entry is [string, number] => typeof entry[1] === "number",
    ),
  );
}

export function coerceTodoSummary(value: unknown): TodoScanSummary | null {
  if (!isObject(value)) return null;
  const { total, scannedFiles, matchedFiles, durationMs, lastScanAt } = value;
  const counts = [total, scannedFiles, matchedFiles, durationMs];
  if (!counts.every((count) => typeof count === "number") || typeof lastScanAt !== "string") {
    return null;
  }
  return {
    total: total as number,
    scannedFiles: scannedFiles as number,
    matchedFiles: matchedFiles as number,
    durationMs: durationMs as number,
    lastScanAt,
    byType: numericEntries(value.byType),
    byAssignee: numericEntries(value.byAssignee),
    highRiskCount: typeof value.highRiskCount === "number" ? value.highRiskCount : 0,
    staleCount: typeof value.staleCount === "number" ? value.staleCount : 0,
  };
}

/** Category name to its valid items; anything but an object gives no categories. */
export function coerceTodoCategories(value: unknown): Record<string, TodoItem[]> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).map(([name, items]) => [name, coerceTodoItems(items)]),
  );
}
