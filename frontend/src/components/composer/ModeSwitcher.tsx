// The chat mode switcher of the composer toolbar: four modes, each offered only when it can be
// used now, the active custom mode, and the reasons a mode is out of reach.
import { useEffect, useState } from "react";
import { activeCustomMode, useCustomModesStore } from "../../stores/custom-modes-store";
import { useSessionStore } from "../../stores/session-store";
import { useUIStore } from "../../stores/ui-store";
import type { DesktopUiMode } from "../../types/session";
import { fallbackMode, FOLDER_NOTE, MODE_OPTIONS, optionState } from "./mode-rules";
import { setChatModeDirectly, switchChatMode } from "./mode-switch";
import { useModeGates } from "./use-mode-gates";

function CustomModeIndicator() {
  const active = useCustomModesStore(activeCustomMode);
  const openSettings = () => useUIStore.getState().setMainView("settings");
  if (active === null) {
    return (
      <button type="button" className="qv-modes__custom-link" onClick={openSettings}>
        Custom modes…
      </button>
    );
  }
  return (
    <button
      type="button"
      className="qv-modes__custom"
      title="Manage in Settings → Custom Modes"
      onClick={openSettings}
    >
      <span className="qv-modes__custom-tag">Custom</span> {active.name}
    </button>
  );
}

export function ModeSwitcher() {
  const current = useSessionStore((state) => state.currentMode);
  const { input, gates } = useModeGates();
  const [switching, setSwitching] = useState(false);
  const fallback = fallbackMode(current, input, gates);

  useEffect(() => {
    if (fallback !== null) setChatModeDirectly(fallback);
  }, [fallback]);

  const pick = async (mode: DesktopUiMode) => {
    if (switching) return;
    setSwitching(true);
    try {
      await switchChatMode(mode);
    } finally {
      setSwitching(false);
    }
  };

  return (
    <div className="qv-modes">
      <div className="qv-modes__row">
        <div className="qv-modes__group" role="radiogroup" aria-label="AI mode">
          {MODE_OPTIONS.map((option) => {
            const state = optionState(option, input, gates);
            return (
              <button
                key={option.value}
                type="button"
                role="radio"
                aria-checked={option.value === current}
                className="qv-modes__option"
                title={state.tooltip}
                disabled={state.disabled || switching}
                onClick={() => void pick(option.value)}
              >
                {option.label}
              </button>
            );
          })}
        </div>
        <CustomModeIndicator />
      </div>
      {gates.folderGate && <p className="qv-modes__note">{FOLDER_NOTE}</p>}
      {gates.refusalMessage !== null && (
        <p className="qv-modes__refusal" role="status">
          {gates.refusalMessage}
        </p>
      )}
    </div>
  );
}
