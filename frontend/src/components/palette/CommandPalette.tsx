// The frame's command palette: type to filter, arrows to move, Enter or a press to run.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { browserPlatform, isApplePlatform } from "../../lib/platform";
import { useUIStore } from "../../stores/ui-store";
import { setChatModeDirectly } from "../composer/mode-switch";
import { OptionList, steppedHighlight } from "../OptionList";
import {
  buildDefaultCommands,
  filterPaletteCommands,
  type PaletteActions,
} from "./palette-commands";
import "./CommandPalette.css";

/** The library view's request to open its skill editor; nothing listens until it exists. */
function requestSkillEditor(): void {
  // The library store's editor request takes its place here.
}

function paletteActions(): PaletteActions {
  const ui = useUIStore.getState();
  return {
    setMainView: ui.setMainView,
    setChatMode: setChatModeDirectly,
    toggleSidebar: ui.toggleSidebar,
    requestSkillEditor,
  };
}

export function CommandPalette() {
  const open = useUIStore((state) => state.commandPaletteOpen);
  if (!open) return null;
  return <OpenPalette />;
}

function OpenPalette() {
  const close = useUIStore((state) => state.closeCommandPalette);
  const commands = useMemo(
    () => buildDefaultCommands(paletteActions(), isApplePlatform(browserPlatform())),
    [],
  );
  const [query, setQuery] = useState("");
  const [highlighted, setHighlighted] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const matches = filterPaletteCommands(commands, query);

  useEffect(() => field.current?.focus(), []);

  const run = (index: number) => {
    const command = matches[index];
    if (command === undefined) return;
    close();
    command.run();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
      return;
    }
    if (matches.length === 0) return;
    const next = steppedHighlight(event.key, highlighted, matches.length);
    if (next !== undefined) {
      event.preventDefault();
      setHighlighted(next);
    } else if (event.key === "Enter") {
      event.preventDefault();
      run(highlighted);
    }
  };

  return (
    <div
      className="qv-palette-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="qv-palette" role="dialog" aria-modal="true" aria-label="Command palette">
        <input
          ref={field}
          className="qv-palette__query"
          placeholder="Run a command..."
          aria-label="Run a command..."
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setHighlighted(0);
          }}
          onKeyDown={onKeyDown}
        />
        {matches.length === 0 ? (
          <p className="qv-palette__empty">No matches.</p>
        ) : (
          <OptionList
            items={matches}
            highlighted={highlighted}
            label="Commands"
            className="qv-palette__list"
            optionClassName="qv-palette__row"
            keyOf={(command) => command.id}
            onPick={(_command, index) => run(index)}
          >
            {(command) => (
              <>
                <span className="qv-palette__label">{command.label}</span>
                <span className="qv-palette__hint">{command.hint}</span>
              </>
            )}
          </OptionList>
        )}
      </div>
    </div>
  );
}
