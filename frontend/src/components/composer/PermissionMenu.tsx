import { useEffect, useRef, useState } from "react";
import { useSessionStore } from "../../stores/session-store";
import type { PermissionMode } from "../../types/session";
import { Icon } from "../icons";

interface PermissionOption {
  value: PermissionMode;
  label: string;
  title: string;
}

// The menu offers no "plan"; while the permission mode is "plan" the button shows Auto Run.
const AUTO_RUN: PermissionOption = {
  value: "auto_run",
  label: "Auto Run",
  title: "Run known tools without approval prompts.",
};

export const PERMISSION_OPTIONS: readonly PermissionOption[] = [
  AUTO_RUN,
  {
    value: "ask",
    label: "Ask First",
    title: "Ask before tools that change files or run commands.",
  },
  {
    value: "auto_read",
    label: "Review Only",
    title: "Run read-only inspection tools automatically and block changes.",
  },
];

/** The local permission mode; choosing one leaves Plan, which has a permission mode of its own. */
function choosePermission(value: PermissionMode): void {
  const session = useSessionStore.getState();
  session.setPermissionMode(value);
  if (session.currentMode === "plan") {
    const canRunAgent = session.runtimeSessionId !== null && session.workspace !== null;
    session.setCurrentMode(canRunAgent ? "agent" : "aiChat");
  }
}

export function PermissionMenu({ disabled }: { disabled: boolean }) {
  const permission = useSessionStore((state) => state.permissionMode);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const shown = PERMISSION_OPTIONS.find((option) => option.value === permission) ?? AUTO_RUN;

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    window.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);

  return (
    <div className="qv-composer__permission" ref={root}>
      <button
        type="button"
        className="qv-composer__tool-button"
        aria-label={`Permission mode: ${shown.label}`}
        title={`${shown.label} — ${shown.title}`}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen(!open)}
      >
        <Icon name="shield" />
        <span>{shown.label}</span>
        <Icon name="chevronDown" />
      </button>
      {open && (
        <ul className="qv-composer__menu" role="menu">
          {PERMISSION_OPTIONS.map((option) => (
            <li key={option.value} role="none">
              <button
                type="button"
                role="menuitemradio"
                aria-checked={option.value === permission}
                title={option.title}
                onClick={() => {
                  choosePermission(option.value);
                  setOpen(false);
                }}
              >
                {option.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
