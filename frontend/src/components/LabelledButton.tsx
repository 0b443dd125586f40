import type { ReactNode } from "react";

/** A button shown as an icon: its label is both its tooltip and its accessible name. */
export function LabelledButton({
  label,
  className,
  onClick,
  children,
}: {
  label: string;
  className: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button type="button" className={className} title={label} aria-label={label} onClick={onClick}>
      {children}
    </button>
  );
}
