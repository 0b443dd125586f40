import type { SkillPickerItem } from "../../lib/skill-slugs";
import { OptionList } from "../OptionList";

/** The installed skills matching the "/" token, above the input bar. */
export function SkillSlashPicker({
  query,
  items,
  highlighted,
  onCommit,
}: {
  query: string;
  items: readonly SkillPickerItem[];
  highlighted: number;
  onCommit: (slug: string) => void;
}) {
  if (items.length === 0) {
    return (
      <div className="qv-composer__skills qv-composer__skills--empty" role="status">
        {`No installed skills match "/${query}". Try Library tab to install one.`}
      </div>
    );
  }
  return (
    <OptionList
      items={items}
      highlighted={highlighted}
      label="Skills"
      className="qv-composer__skills"
      optionClassName="qv-composer__skill"
      keyOf={(item) => item.slug}
      onPick={(item) => onCommit(item.slug)}
    >
      {(item) => (
        <>
          <span className="qv-composer__skill-slug">/{item.slug}</span>
          <span className="qv-composer__skill-description">{item.description}</span>
        </>
      )}
    </OptionList>
  );
}
