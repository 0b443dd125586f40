// A list of choices under a text field that keeps the focus: one choice is highlighted, the
// arrow keys move the highlight round the list, and a press picks a choice.
import type { ReactNode } from "react";

/** The highlight after an arrow key, wrapping round the list; undefined for any other key. */
export function steppedHighlight(key: string, highlighted: number, count: number) {
  const step = { ArrowDown: 1, ArrowUp: -1 }[key];
  return step === undefined ? undefined : (highlighted + step + count) % count;
}

export function OptionList<T>({
  items,
  highlighted,
  label,
  className,
  optionClassName,
  keyOf,
  onPick,
  children: renderOption,
}: {
  items: readonly T[];
  highlighted: number;
  label: string;
  className: string;
  optionClassName: string;
  keyOf: (item: T) => string;
  onPick: (item: T, index: number) => void;
  children: (item: T) => ReactNode;
}) {
  return (
    <ul className={className} role="listbox" aria-label={label}>
      {items.map((item, index) => (
        <li
          key={keyOf(item)}
          role="option"
          aria-selected={index === highlighted}
          className={optionClassName}
          // A press keeps the focus in the field.
          onMouseDown={(event) => {
            event.preventDefault();
            onPick(item, index);
          }}
        >
          {renderOption(item)}
        </li>
      ))}
    </ul>
  );
}
