// The gateway's report of how full a conversation's model context is, kept only when complete.
import { isObject } from "../../lib/json";
import { readConversationId, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import type { ContextUsage } from "../../stores/context-usage-store";
import { contextUsagePlace } from "./store-places";

export type { ContextUsage };

const NUMBERS = ["usedTokens", "budgetTokens", "percent"] as const;
const TEXTS = ["model", "provider", "state"] as const;
const SEGMENTS = ["systemPrompt", "tools", "history", "currentTurn"] as const;

/** The report as it came when every required field has its type, else null. */
export function readContextUsage(value: unknown): ContextUsage | null {
  if (!isObject(value)) return null;
  if (!NUMBERS.every((key) => typeof value[key] === "number")) return null;
  if (!TEXTS.every((key) => typeof value[key] === "string")) return null;
  const segments = value.segments;
  if (!isObject(segments) || !SEGMENTS.every((key) => typeof segments[key] === "number")) {
    return null;
  }
  return value as unknown as ContextUsage;
}

/** Records a complete report carried by a message that names its conversation. */
export function recordContextUsage(record: GatewayRecord): void {
  const usage = readContextUsage(record.contextUsage);
  const conversationId = readConversationId(record);
  if (usage === null || conversationId === null) return;
  contextUsagePlace.current()?.setForConversation(conversationId, usage);
}

export function handleContextUsageUpdate({ record }: RoutedMessage): void {
  recordContextUsage(record);
}
