import type { AssistantTextItem } from "../../lib/timeline-types";
import { MarkdownRenderer } from "../MarkdownRenderer/MarkdownRenderer";
import { MessageToolbar } from "./MessageToolbar";
import { RouteBadge } from "./RouteBadge";

// The live work trailer (standing in for a reply that has no text yet) and the work rail above a
// streaming reply come with the activity feed; their places are marked here.
function WorkTrailerPlace({ startedAt }: { startedAt: number }) {
  return <div className="qv-work-trailer-place" data-started-at={startedAt} aria-busy="true" />;
}

export function AssistantMessage({ msg }: { msg: AssistantTextItem }) {
  if (msg.streaming && msg.content === "") {
    return (
      <div className="qv-message qv-message--assistant" data-kind="assistant-text" data-streaming>
        <WorkTrailerPlace startedAt={msg.ts} />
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
      <div className="qv-assistant-text">
        <MarkdownRenderer>{msg.content}</MarkdownRenderer>
        {msg.streaming && <span className="qv-stream-caret" aria-hidden="true" />}
      </div>
      {!msg.streaming && <RouteBadge routing={msg.routing} />}
    </div>
  );
}
