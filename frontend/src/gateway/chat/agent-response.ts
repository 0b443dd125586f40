// The one-shot final text of an agent run ("agent_response"). Some pipelines send it after the
// reply has already streamed: while that reply still streams it replaces the streamed text, a
// repeat of the last reply adds nothing, and anything else becomes a reply of its own.
import { setStreamTextAtom } from "../../atoms/streaming-atoms";
import { newTimelineId } from "../../lib/timeline-ids";
import { stripQuorMarkers } from "../../lib/response-markers";
import { useSessionStore } from "../../stores/session-store";
import { findAssistantItem, useTimelineStore } from "../../stores/timeline-store";
import type { ChatMessage } from "../../types/session";
import { readOptionalString } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { readFinalText, readMessageId } from "./readers";

/** The id itself when nothing holds it, else "assistant:" + id, then ":2", ":3", ... */
export function freeReplyId(id: string, taken: ReadonlySet<string>): string {
  if (!taken.has(id)) return id;
  const prefixed = `assistant:${id}`;
  if (!taken.has(prefixed)) return prefixed;
  for (let number = 2; ; number += 1) {
    const candidate = `${prefixed}:${number}`;
    if (!taken.has(candidate)) return candidate;
  }
}

export function handleAgentResponse({ record, atomStore }: RoutedMessage): void {
  const text = readFinalText(record);
  if (text === "") return;
  const timeline = useTimelineStore.getState();
  const givenId = readMessageId(record);
  if (givenId !== null && timeline.activeStreamItemId === givenId) {
    atomStore.set(setStreamTextAtom, { id: givenId, content: text });
    timeline.setStreamText(givenId, text);
    return;
  }
  // Replies are stored and shown without their marker tags, as a completed stream's are.
  const visible = stripQuorMarkers(text);
  if (findAssistantItem(timeline.timeline, null)?.content === visible) return;

  const session = useSessionStore.getState();
  const taken = new Set([
    ...session.messages.map((message) => message.id),
    ...timeline.timeline.map((item) => item.id),
  ]);
  // A response that names neither id still gets one of its own.
  const id = freeReplyId(givenId ?? newTimelineId(), taken);
  const model = readOptionalString(record, "model") ?? undefined;
  const message: ChatMessage = {
    id,
    role: "assistant",
    content: visible,
    ts: Date.now(),
    origin: "desktop",
    ...(model === undefined ? {} : { model }),
  };
  session.appendMessage(message);
  timeline.appendAssistantText({
    id,
    content: visible,
    origin: "desktop",
    ...(model === undefined ? {} : { model }),
  });
}
