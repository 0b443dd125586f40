// The "operations" view: one scrolling page of everything the desktop runtime does for this
// session. It keeps almost no state of its own; each section reads the shared stores.
import { AgentPanel } from "../agent/AgentPanel";
import { CheckpointList } from "../checkpoints/CheckpointList";
import { ApprovalHistoryPanel, ApprovalsPanel } from "./ApprovalPanels";
import { COCKPIT_ANCHORS } from "./cockpit-anchors";
import { CockpitHeader, RuntimeErrorBanner } from "./CockpitHeader";
import { CockpitPanel, CockpitPlace } from "./CockpitParts";
import { CommandLifecyclePanel } from "./CommandLifecyclePanel";
import { ContextPickerPanel } from "./ContextPickerPanel";
import { OperationSummary } from "./OperationSummary";
import { RecentActivityPanel } from "./RecentActivityPanel";
import { RuntimeSurfaces } from "./RuntimeSurfaces";
import { SurfaceReadinessPanel } from "./SurfaceReadinessPanel";
import { WorkspaceOwnershipPanel } from "./WorkspaceOwnershipPanel";
import "./OperationsCenter.css";

export function OperationsCenter() {
  return (
    <div className="qv-ops" data-view="operations">
      <div className="qv-ops__content">
        <CockpitHeader />
        <RuntimeErrorBanner />
        <OperationSummary />
        <div className="qv-ops__columns">
          <div className="qv-ops__column qv-ops__column--wide">
            <RecentActivityPanel />
            <WorkspaceOwnershipPanel />
            <CockpitPanel title="Surface readiness" meta="Capability groups">
              <SurfaceReadinessPanel />
            </CockpitPanel>
            <ContextPickerPanel />
            <ApprovalsPanel />
            <ApprovalHistoryPanel />
          </div>
          <div className="qv-ops__column">
            <CockpitPlace name="skills" />
            <CommandLifecyclePanel />
            <CockpitPlace name="git-runner" />
            <CockpitPlace name="change-review" />
            <CockpitPlace name="preview-runtime" />
            <section id={COCKPIT_ANCHORS.agents} className="qv-ops-anchor" aria-label="Agents">
              <AgentPanel />
            </section>
            <div id={COCKPIT_ANCHORS.checkpoints} className="qv-ops-panel qv-ops-anchor">
              <CheckpointList />
            </div>
          </div>
        </div>
        <RuntimeSurfaces />
      </div>
    </div>
  );
}
