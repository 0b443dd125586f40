import type { SkillPickerItem } from "../../lib/skill-slugs";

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
    <ul className="qv-composer__skills" role="listbox" aria-label="Skills">
      {items.map((item, index) => (
        <li
          key={item.slug}
          role="option"
          aria-selected={index === highlighted}
          className="qv-composer__skill"
          // A press keeps the focus in the text area.
          onMouseDown={(event) => {
            event.preventDefault();
            onCommit(item.slug);
          }}
        >
          <span className="qv-composer__skill-slug">/{item.slug}</span>
          <span className="qv-composer__skill-description">{item.description}</span>
        </li>
      ))}
    </ul>
  );
}
