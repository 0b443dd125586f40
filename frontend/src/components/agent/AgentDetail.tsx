// The selected agent in full: progress, where it runs, what blocks it, its review bundle,
// timeline, artifacts and latest logs.
import type { AgentEntry } from "../../stores/agent-store";
import { executionModeLabel, percent, sourceLabel, statusText } from "./agent-panel-model";

function Metric({ label, value }: { label: string; value: string | null | undefined }) {
  return (
    <div className="qv-agent-metric">
      <span className="qv-agent-metric__label">{label}</span>
      <span className="qv-agent-metric__value">
        {value === null || value === undefined || value === "" ? "None" : value}
      </span>
    </div>
  );
}

function Block({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="qv-agent-detail__block" aria-label={title}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}

export function AgentDetail({ agent }: { agent: AgentEntry | null }) {
  if (agent === null) {
    return (
      <aside className="qv-agent-detail" aria-label="Work detail">
        <h3>Work detail</h3>
        <p className="qv-agent-muted">No work unit selected.</p>
      </aside>
    );
  }
  const timeline = (agent.timeline ?? []).slice(-8);
  const artifacts = (agent.artifacts ?? []).slice(0, 5);
  const logs = (agent.logs ?? []).slice(-5);
  const bundle = agent.reviewBundle;
  return (
    <aside className="qv-agent-detail" aria-label="Work detail">
      <h3>Work detail</h3>
      <div className="qv-agent-detail__head">
        <span className="qv-agent-detail__title">Selected: {agent.title}</span>
        <span className={`qv-agent-chip qv-agent-chip--${agent.status}`}>
          {statusText(agent.status)}
        </span>
      </div>
      <div className="qv-agent-detail__metrics">
        <Metric label="Progress" value={`${String(percent(agent.progress))}%`} />
        <Metric label="Source" value={sourceLabel(agent)} />
        <Metric label="Mode" value={executionModeLabel(agent.executionMode) ?? "Not set"} />
        <Metric label="Owner" value={agent.ownerSurface ?? "Gateway"} />
        <Metric label="Runtime" value={agent.runtime ?? agent.targetSession ?? "Not selected"} />
        <Metric label="Branch" value={agent.branchName ?? "None"} />
      </div>
      {agent.pendingApproval !== undefined && (
        <Block title="Blocker">
          <p>{agent.pendingApproval.summary}</p>
        </Block>
      )}
      {bundle !== undefined && (
        <Block title="Review bundle">
          <div className="qv-agent-detail__metrics">
            <Metric label="Files" value={String(bundle.changedFiles.length)} />
            <Metric label="Diffs" value={String(bundle.diffArtifactIds.length)} />
            <Metric label="Tests" value={String(bundle.testResultArtifactIds.length)} />
          </div>
          {bundle.riskFlags.slice(0, 3).map((flag) => (
            <p key={flag.id} className={`qv-agent-risk qv-agent-risk--${flag.level}`}>
              {flag.level.toUpperCase()} · {flag.label}
            </p>
          ))}
        </Block>
      )}
      <Block title="Timeline">
        {timeline.length === 0 ? (
          <p className="qv-agent-muted">Timeline will appear after the work unit emits events.</p>
        ) : (
          <ol className="qv-agent-detail__list">
            {timeline.map((item) => (
              <li key={item.id}>
                <span className="qv-agent-detail__item-title">{item.title}</span>
                {item.status !== undefined && (
                  <span className="qv-agent-muted"> {item.status}</span>
                )}
                {item.summary !== undefined && item.summary !== item.title && (
                  <span className="qv-agent-muted"> {item.summary}</span>
                )}
              </li>
            ))}
          </ol>
        )}
      </Block>
      <Block title="Artifacts">
        {artifacts.length === 0 ? (
          <p className="qv-agent-muted">No artifacts yet.</p>
        ) : (
          <ul className="qv-agent-detail__list">
            {artifacts.map((artifact) => (
              <li key={artifact.id} title={artifact.uri}>
                {artifact.name}
              </li>
            ))}
          </ul>
        )}
      </Block>
      <Block title="Latest logs">
        {logs.length === 0 ? (
          <p className="qv-agent-muted">No logs loaded.</p>
        ) : (
          <ul className="qv-agent-detail__logs">
            {logs.map((log) => (
              <li key={log.id}>
                {log.level === undefined ? "" : `[${log.level}] `}
                {log.message}
              </li>
            ))}
          </ul>
        )}
      </Block>
    </aside>
  );
}
