import type { ReactNode } from "react";
import { Icon } from "../icons";

/** A sidebar section's heading: it opens and closes the section; actions sit on the right. */
export function SectionHeader({
  title,
  open,
  onToggle,
  children,
}: {
  title: string;
  open: boolean;
  onToggle: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="qv-sidebar__section-header">
      <button
        type="button"
        className="qv-sidebar__section-toggle"
        aria-expanded={open}
        onClick={onToggle}
      >
        <Icon name={open ? "chevronDown" : "chevronRight"} />
        {title}
      </button>
      {children}
    </div>
  );
}
