// A dollar amount kept in whole cents: the field shows dollars with two decimals and hands the
// typed amount over when it is committed (on leaving the field or on Enter), not per keystroke.
import { useState, type KeyboardEvent } from "react";
import { centsToDollarField } from "../../lib/conductor/money";

export interface DollarFieldProps {
  label: string;
  /** Whole cents; null shows an empty field. */
  cents: number | null;
  min: number;
  /** Called with the field's text when it was changed; answers false to restore the field. */
  onCommit: (text: string) => boolean;
  hint?: string;
}

export function DollarField({ label, cents, min, onCommit, hint }: DollarFieldProps) {
  const shown = centsToDollarField(cents);
  const [draft, setDraft] = useState(shown);
  const [lastShown, setLastShown] = useState(shown);
  // A new value from the store (a read from the gateway, a commit) replaces the draft.
  if (shown !== lastShown) {
    setLastShown(shown);
    setDraft(shown);
  }
  const commit = () => {
    if (draft === shown) return;
    if (!onCommit(draft)) setDraft(shown);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
  };
  return (
    <label className="qv-conductor-settings__field">
      <span>{label}</span>
      <input
        className="qv-input"
        type="number"
        min={min}
        step={0.01}
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={onKeyDown}
      />
      {hint !== undefined && <span className="qv-settings__note">{hint}</span>}
    </label>
  );
}
