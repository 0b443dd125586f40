// "Workspace ownership": which folder this session's local tools work in, and its gateway id.
import { workspaceIdOf } from "../../gateway/workspace-identity";
import { useSessionStore } from "../../stores/session-store";
import { CockpitPanel } from "./CockpitParts";

export function WorkspaceOwnershipPanel() {
  const workspace = useSessionStore((state) => state.workspace);
  return (
    <CockpitPanel title="Workspace ownership" meta="Desktop scoped">
      <p className="qv-ops-strong">{workspace?.name ?? "No workspace open"}</p>
      <p className="qv-ops-muted">{workspace?.path ?? "Open a workspace to enable local tools."}</p>
      <code className="qv-ops-code">{workspaceIdOf(workspace) ?? "desktop:<workspace-path>"}</code>
    </CockpitPanel>
  );
}
