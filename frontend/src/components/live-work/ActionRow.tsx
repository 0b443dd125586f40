// One of the agent's latest actions: its icon, a status glyph, what it did and how long it took.
import { useLingui } from "@lingui/react/macro";
import { iconForTool } from "../../lib/tool-display/tool-icons";
import type { RecentWorkItem } from "../../lib/work-trailer/build-insights";
import { ACTION_GLYPHS, actionChip } from "./trailer-texts";

export function ActionRow({ action }: { action: RecentWorkItem }) {
  const { i18n } = useLingui();
  return (
    <li className={`qv-work-action qv-work-action--${action.status}`}>
      <span className="qv-work-action__icon">{iconForTool(action.toolName)}</span>
      <span className="qv-work-action__glyph" aria-hidden="true">
        {ACTION_GLYPHS[action.status]}
      </span>
      <span className="qv-work-action__title">{action.title}</span>
      {action.detail !== undefined && (
        <span className="qv-work-action__detail" title={action.detail}>
          {action.detail}
        </span>
      )}
      <span className="qv-work-chip">{actionChip(i18n, action)}</span>
    </li>
  );
}
