import type { AgentWorklogItem } from "../../lib/timeline-types";
import { iconForTool } from "../../lib/tool-display/tool-icons";
import { Icon } from "../icons";
import { worklogChips, worklogTone } from "./worklog-format";

export function WorklogEntry({ msg }: { msg: AgentWorklogItem }) {
  const reason = msg.failureReason ?? msg.decisionReason;
  const chips = worklogChips(msg);
  return (
    <div className="qv-message qv-message--worklog" data-kind="agent-worklog">
      <div className={`qv-worklog qv-worklog--${worklogTone(msg.status)}`}>
        <div className="qv-worklog__head">
          {msg.toolName === undefined ? <Icon name="sparkle" /> : iconForTool(msg.toolName)}
          <span className="qv-worklog__title">{msg.title}</span>
          <span className="qv-chip">{msg.stage.replace(/_/g, " ")}</span>
        </div>
        {msg.summary !== undefined && <div className="qv-worklog__summary">{msg.summary}</div>}
        {reason !== undefined && <div className="qv-worklog__reason">{reason}</div>}
        {chips.length > 0 && (
          <div className="qv-worklog__chips">
            {chips.map((chip, at) => (
              <span key={at} className="qv-chip">
                {chip}
              </span>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
