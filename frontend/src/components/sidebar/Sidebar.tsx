import { useEffect } from "react";
import { useSessionStore } from "../../stores/session-store";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { ConductorSavingsCard } from "../conductor/ConductorSavingsCard";
import { AccountMenu } from "./AccountMenu";
import { ChatsSection } from "./ChatsSection";
import { FilesSection } from "./FilesSection";
import { PrimaryNav } from "./PrimaryNav";
import { WorkspaceMenu } from "./WorkspaceMenu";
import "./Sidebar.css";

/** How deep the sidebar's listing of the workspace goes. */
export const TREE_MAX_DEPTH = 8;

/** The signed-in frame's left column. */
export function Sidebar() {
  const workspacePath = useSessionStore((state) => state.workspace?.path);
  useEffect(() => {
    if (workspacePath === undefined) return;
    void useWorkspaceStore.getState().refresh(workspacePath, { maxDepth: TREE_MAX_DEPTH });
  }, [workspacePath]);

  return (
    <div className="qv-sidebar" data-view="sidebar">
      <WorkspaceMenu />
      <PrimaryNav />
      <div className="qv-sidebar__scroll">
        <ChatsSection />
        <FilesSection />
      </div>
      <div className="qv-sidebar__conductor">
        <ConductorSavingsCard />
      </div>
      <AccountMenu />
    </div>
  );
}
