import { useState } from "react";
import { openWorkspaceFolder } from "../../lib/workspace-commands";
import { useSessionStore } from "../../stores/session-store";
import { useUIStore } from "../../stores/ui-store";
import { BrandMark } from "../frame/BrandMark";
import { Icon } from "../icons";
import { useMenu } from "./use-menu";

const MAX_RECENT_SHOWN = 5;

/** The sidebar's top: the open workspace, and a menu to switch to another folder. */
export function WorkspaceMenu() {
  const workspace = useSessionStore((state) => state.workspace);
  const recent = useSessionStore((state) => state.recentWorkspaces);
  const setWorkspace = useSessionStore((state) => state.setWorkspace);
  const setMainView = useUIStore((state) => state.setMainView);
  const { open, ref, toggle, close } = useMenu<HTMLDivElement>();
  const [picking, setPicking] = useState(false);

  const name = workspace?.name ?? "No workspace";
  const path = workspace?.path ?? "Pick a folder to start";
  const others = recent
    .filter((entry) => entry.path !== workspace?.path)
    .slice(0, MAX_RECENT_SHOWN);

  const pickFolder = async () => {
    setPicking(true);
    try {
      const chosen = await openWorkspaceFolder();
      if (chosen !== null) setWorkspace(chosen);
    } catch (error) {
      // A picker that cannot open leaves the workspace as it is; the user can try again.
      console.warn("the folder picker failed", error);
    } finally {
      setPicking(false);
      close();
    }
  };

  return (
    <div className="qv-sidebar__workspace" ref={ref}>
      <button
        type="button"
        className="qv-sidebar__workspace-button"
        title={`${name}\n${path}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      >
        <BrandMark size="sm" />
        <span className="qv-sidebar__two-lines">
          <span className="qv-sidebar__strong">{name}</span>
          <span className="qv-sidebar__muted">{path}</span>
        </span>
        <Icon name="chevronDown" />
      </button>
      {open && (
        <div className="qv-sidebar__menu" role="menu" aria-label="Workspace">
          {others.length > 0 && (
            <>
              <div className="qv-sidebar__menu-heading">Recent workspaces</div>
              {others.map((entry) => (
                <button
                  key={entry.path}
                  type="button"
                  role="menuitem"
                  className="qv-sidebar__menu-item"
                  onClick={() => {
                    setWorkspace(entry);
                    close();
                  }}
                >
                  <span className="qv-sidebar__two-lines">
                    <span className="qv-sidebar__strong">{entry.name}</span>
                    <span className="qv-sidebar__muted">{entry.path}</span>
                  </span>
                </button>
              ))}
            </>
          )}
          <button
            type="button"
            role="menuitem"
            className="qv-sidebar__menu-item"
            disabled={picking}
            onClick={() => void pickFolder()}
          >
            <Icon name="folder" />
            {picking ? "Opening picker…" : "Open another folder…"}
          </button>
          <button
            type="button"
            role="menuitem"
            className="qv-sidebar__menu-item"
            onClick={() => {
              setMainView("settings");
              close();
            }}
          >
            <Icon name="settings" />
            Settings
          </button>
        </div>
      )}
    </div>
  );
}
