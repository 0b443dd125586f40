import { Fragment } from "react";

/** A row's keys; MOD stands for the platform's modifier, joined to the key that follows. */
const MOD = "mod";

const ROWS: readonly { group: string; keys: readonly string[]; label: string }[] = [
  { group: "Navigation", keys: [MOD, "1"], label: "Go to Chat" },
  { group: "Navigation", keys: [MOD, "2"], label: "Go to Agents" },
  { group: "Navigation", keys: [MOD, "3"], label: "Go to Library" },
  { group: "Navigation", keys: [MOD, "4"], label: "Go to Todos" },
  { group: "Navigation", keys: [MOD, "L"], label: "Toggle Library (legacy)" },
  { group: "Layout", keys: [MOD, "B"], label: "Toggle sidebar" },
  { group: "Layout", keys: [MOD, "K"], label: "Open command palette" },
  { group: "Composer", keys: ["Enter"], label: "Send message" },
  { group: "Composer", keys: ["Shift", "Enter"], label: "Newline" },
  { group: "Composer", keys: ["/"], label: "Open skill picker" },
];

/** "⌘" on macOS, "Ctrl+" elsewhere, by the platform tag the page set at start-up. */
export function shortcutModifier(platformTag: string | null): string {
  return platformTag === "macos" ? "⌘" : "Ctrl+";
}

/** The key caps of a row: the modifier joins the key after it ("⌘K", "Ctrl+K"). */
export function keyCaps(keys: readonly string[], modifier: string): string[] {
  const caps: string[] = [];
  for (let index = 0; index < keys.length; index += 1) {
    const key = keys[index] ?? "";
    if (key === MOD) {
      caps.push(`${modifier}${keys[index + 1] ?? ""}`);
      index += 1;
    } else {
      caps.push(key);
    }
  }
  return caps;
}

/** The shortcuts the frame and the input bar handle, listed; nothing here handles keys. */
export function ShortcutCheatSheet() {
  const modifier = shortcutModifier(document.documentElement.getAttribute("data-platform"));
  const groups = [...new Set(ROWS.map((row) => row.group))];
  return (
    <div className="qv-shortcuts">
      {groups.map((group) => (
        <div key={group} className="qv-shortcuts__group">
          <h4 className="qv-shortcuts__title">{group}</h4>
          {ROWS.filter((row) => row.group === group).map((row) => (
            <div key={row.label} className="qv-shortcuts__row">
              <span>{row.label}</span>
              <span className="qv-shortcuts__keys">
                {keyCaps(row.keys, modifier).map((cap, index) => (
                  <Fragment key={cap}>
                    {index > 0 && "+"}
                    <kbd className="qv-kbd">{cap}</kbd>
                  </Fragment>
                ))}
              </span>
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
