import type { AssistantTextItem } from "../../lib/timeline-types";
import { LiveWorkRail } from "../live-work/LiveWorkRail";
import { LiveWorkTrailer } from "../live-work/LiveWorkTrailer";
import { MarkdownRenderer } from "../MarkdownRenderer/MarkdownRenderer";
import { MessageToolbar } from "./MessageToolbar";
import { RouteBadge } from "./RouteBadge";

export function AssistantMessage({ msg }: { msg: AssistantTextItem }) {
  if (msg.streaming && msg.content === "") {
    return (
      <div className="qv-message qv-message--assistant" data-kind="assistant-text" data-streaming>
        <LiveWorkTrailer startedAt={msg.ts} />
      </div>
    );
  }
  return (
    <div
      className="qv-message qv-message--assistant"
      data-kind="assistant-text"
      data-streaming={msg.streaming ? "" : undefined}
    >
      {!msg.streaming && <MessageToolbar text={msg.content} side="assistant" />}
      {msg.streaming && <LiveWorkRail startedAt={msg.ts} />}
      <div className="qv-assistant-text">
        <MarkdownRenderer>{msg.content}</MarkdownRenderer>
        {msg.streaming && <span className="qv-stream-caret" aria-hidden="true" />}
      </div>
      {!msg.streaming && <RouteBadge routing={msg.routing} />}
    </div>
  );
}
