// One timeline item, drawn by its kind. Rows are memoised on their item: the timeline store
// replaces only the item that changed, so a streaming reply re-renders its own row alone.
import { memo } from "react";
import type { TimelineItem } from "../../lib/timeline-types";
import { AssistantMessage } from "./AssistantMessage";
import { SystemNotice } from "./SystemNotice";
import { UserMessage } from "./UserMessage";
import { WorkflowCard } from "./WorkflowCard";
import { WorklogEntry } from "./WorklogEntry";
import "./Message.css";

// Plan, cascade and tool-approval cards come with their own issue's views; until then they draw
// nothing here, like any kind this view does not know.
export const Message = memo(function Message({ msg }: { msg: TimelineItem }) {
  switch (msg.kind) {
    case "user-text":
      return <UserMessage msg={msg} />;
    case "assistant-text":
      return <AssistantMessage msg={msg} />;
    case "workflow-phase":
      return <WorkflowCard msg={msg} />;
    case "system-notice":
      return <SystemNotice msg={msg} />;
    case "agent-worklog":
      return <WorklogEntry msg={msg} />;
    default:
      return null;
  }
});
