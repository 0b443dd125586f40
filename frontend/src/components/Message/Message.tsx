// One timeline item, drawn by its kind. Rows are memoised on their item: the timeline store
// replaces only the item that changed, so a streaming reply re-renders its own row alone.
import { memo } from "react";
import type { TimelineItem } from "../../lib/timeline-types";
import { AssistantMessage } from "./AssistantMessage";
import { CascadeCard } from "./CascadeCard";
import { PlanCard } from "./PlanCard";
import { SystemNotice } from "./SystemNotice";
import { ToolApprovalCard } from "./ToolApprovalCard";
import { UserMessage } from "./UserMessage";
import { WorkflowCard } from "./WorkflowCard";
import { WorklogEntry } from "./WorklogEntry";
import "./Cards.css";
import "./Message.css";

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
    case "plan-card":
      return <PlanCard msg={msg} />;
    case "cascade-flow":
      return <CascadeCard msg={msg} />;
    case "tool-approval":
      return <ToolApprovalCard msg={msg} />;
  }
});
