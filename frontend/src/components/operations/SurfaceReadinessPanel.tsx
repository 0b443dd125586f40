// "Surface readiness": what this desktop session can do right now — the chat surfaces the
// gateway negotiated, those only the plan allows, the deferred ones, the local runtime
// capabilities, the routing ids and live counts.
import {
  DESKTOP_RUNTIME_CAPABILITIES,
  runtimeCapabilityLabel,
} from "../../config/runtime-capabilities";
import { workspaceIdOf } from "../../gateway/workspace-identity";
import { capabilityLabel } from "../../lib/labels";
import { readinessGroups } from "./readiness";
import { countTone, type Tone } from "./tones";
import { useCapabilityStore } from "../../stores/capability-store";
import { useSessionStore } from "../../stores/session-store";
import {
  useCheckpointCounts,
  useConversationAgentCounts,
  usePendingApprovalCount,
  useRunningCommandCount,
} from "./cockpit-counts";
import { CockpitPlace, Counter, ToneDot } from "./CockpitParts";

function CapabilityGroup({
  title,
  tone,
  items,
  empty,
  label,
  struck = false,
}: {
  title: string;
  tone: Tone;
  items: readonly string[];
  empty: string;
  label: (key: string) => string;
  struck?: boolean;
}) {
  return (
    <div className="qv-ops-group" aria-label={title} role="group">
      <div className="qv-ops-group__head">
        <ToneDot tone={tone} />
        <span>{title}</span>
      </div>
      {items.length === 0 ? (
        <p className="qv-ops-muted">{empty}</p>
      ) : (
        <ul className="qv-ops-pills">
          {items.map((key) => (
            <li
              key={key}
              className={struck ? "qv-ops-pill-item qv-ops-pill-item--struck" : "qv-ops-pill-item"}
            >
              {label(key)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function RoutingRow({ label, value, tone }: { label: string; value: string; tone: Tone }) {
  return (
    <div className="qv-ops-routing__row">
      <ToneDot tone={tone} />
      <span className="qv-ops-routing__label">{label}</span>
      <code className="qv-ops-routing__value">{value}</code>
    </div>
  );
}

function RoutingDiagnostics() {
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const conversationId = useSessionStore((state) => state.conversationId);
  const workspaceId = useSessionStore((state) => workspaceIdOf(state.workspace));
  return (
    <div className="qv-ops-routing" role="group" aria-label="Routing diagnostics">
      <h4 className="qv-ops-subtitle">Routing diagnostics</h4>
      <RoutingRow
        label="Target session"
        value={runtimeSessionId ?? "pending"}
        tone={runtimeSessionId !== null ? "ready" : "wait"}
      />
      <RoutingRow
        label="Conversation"
        value={conversationId ?? "pending"}
        tone={conversationId !== null ? "ready" : "wait"}
      />
      <RoutingRow
        label="Workspace"
        value={workspaceId ?? "no workspace"}
        tone={workspaceId !== null ? "ready" : "idle"}
      />
    </div>
  );
}

function ReadinessCounters() {
  const approvals = usePendingApprovalCount();
  const commands = useRunningCommandCount();
  const agents = useConversationAgentCounts().all;
  const checkpoints = useCheckpointCounts().ofWorkspace;
  return (
    <div className="qv-ops-counters qv-ops-counters--small">
      <Counter label="Approvals" value={approvals} tone={countTone(approvals, "wait", "idle")} />
      <Counter label="Agents" value={agents} tone={countTone(agents, "ready", "idle")} />
      <Counter label="Commands" value={commands} tone={countTone(commands, "wait", "idle")} />
      <Counter
        label="Checkpoints"
        value={checkpoints}
        tone={countTone(checkpoints, "ready", "idle")}
      />
      <CockpitPlace name="preview-tunnels-readiness-counter" />
      <CockpitPlace name="git-readiness-counter" />
    </div>
  );
}

export function SurfaceReadinessPanel() {
  const hydrated = useCapabilityStore((state) => state.hydrated);
  const features = useCapabilityStore((state) => state.features);
  if (!hydrated) return <p className="qv-ops-muted">Waiting for capability handshake…</p>;
  const groups = readinessGroups(features);
  return (
    <div className="qv-ops-readiness">
      <div className="qv-ops-groups">
        <CapabilityGroup
          title="Active"
          tone="ready"
          items={groups.active}
          empty="No active capabilities."
          label={capabilityLabel}
        />
        <CapabilityGroup
          title="On plan · not on Desktop"
          tone="idle"
          items={groups.onPlanOnly}
          empty="None"
          label={capabilityLabel}
        />
        <CapabilityGroup
          title="Deferred"
          tone="error"
          items={groups.deferred}
          empty="None"
          label={capabilityLabel}
          struck
        />
      </div>
      <CapabilityGroup
        title="Runtime (workspace_*)"
        tone="ready"
        items={DESKTOP_RUNTIME_CAPABILITIES}
        empty="None"
        label={runtimeCapabilityLabel}
      />
      <RoutingDiagnostics />
      <ReadinessCounters />
    </div>
  );
}
