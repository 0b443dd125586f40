// One agent in its lane: what it is, how far it got, what it waits for, what it produced and the
// actions its status allows. Everything the agent says is shown as plain text.
import { useState } from "react";
import { openWebAddress } from "../../lib/billing/dashboard";
import type { AgentEntry, AgentReviewBundle } from "../../stores/agent-store";
import { Icon } from "../icons";
import {
  executionModeLabel,
  highestRisk,
  percent,
  sourceLabel,
  statusText,
} from "./agent-panel-model";
import { AgentRowActions } from "./AgentRowActions";

export const ARTIFACT_OPEN_FAILED = "Could not open artifact link";

function ReviewSummary({ bundle }: { bundle: AgentReviewBundle }) {
  const counts: [number, string][] = [
    [bundle.diffArtifactIds.length, " diff"],
    [bundle.testResultArtifactIds.length, " test"],
    [bundle.prUrls.length, " PR"],
  ];
  const risk = highestRisk(bundle.riskFlags);
  return (
    <div className="qv-agent-row__review">
      <span className="qv-agent-row__label">Review</span>
      <span>{bundle.changedFiles.length} files</span>
      {counts.map(([count, unit]) =>
        count === 0 ? null : (
          <span key={unit}>
            {count}
            {unit}
          </span>
        ),
      )}
      {risk !== undefined && (
        <span className={`qv-agent-risk qv-agent-risk--${risk.level}`}>{risk.level} risk</span>
      )}
      {bundle.riskFlags.slice(0, 2).map((flag) => (
        <span key={flag.id} className="qv-agent-row__flag">
          {flag.label}
        </span>
      ))}
    </div>
  );
}

function Footer({ agent }: { agent: AgentEntry }) {
  const facts: [string, string | null | undefined][] = [
    ["Owner: ", agent.ownerSurface],
    ["Runtime: ", agent.runtime],
    ["Workspace: ", agent.workspaceId],
    ["Branch: ", agent.branchName],
    ["Target: ", agent.targetSession],
    ["Mode: ", executionModeLabel(agent.executionMode)],
  ];
  return (
    <div className="qv-agent-row__footer">
      {facts.map(([label, value]) =>
        value === null || value === undefined || value === "" ? null : (
          <span key={label}>
            {label}
            {value}
          </span>
        ),
      )}
    </div>
  );
}

export function AgentRow({
  agent,
  selected = false,
  onOpen,
}: {
  agent: AgentEntry;
  selected?: boolean;
  onOpen?: (agent: AgentEntry) => void;
}) {
  const [error, setError] = useState<string | null>(null);
  const shown = percent(agent.progress);
  const logs = agent.logs ?? [];
  const artifacts = agent.artifacts ?? [];
  const timeline = agent.timeline ?? [];

  const openArtifact = async (uri: string) => {
    setError(null);
    // Only web addresses are handed to the opener; an agent's link is outside input.
    if (!(await openWebAddress(uri))) setError(ARTIFACT_OPEN_FAILED);
  };

  return (
    <article
      className={`qv-agent-row qv-agent-row--${agent.status}${selected ? " qv-agent-row--selected" : ""}`}
      aria-label={agent.title}
    >
      <header className="qv-agent-row__head">
        <span className="qv-agent-tag">{sourceLabel(agent)}</span>
        <span className="qv-agent-row__title">{agent.title}</span>
        <span className="qv-agent-row__status">{statusText(agent.status)}</span>
        {onOpen !== undefined && (
          <button
            type="button"
            className="qv-agent-row__open"
            aria-label={`Open ${agent.title}`}
            title="Open details"
            onClick={() => onOpen(agent)}
          >
            <Icon name="eye" />
          </button>
        )}
      </header>
      <div className="qv-agent-progress">
        <div
          className="qv-agent-progress__bar"
          role="progressbar"
          aria-valuenow={shown}
          aria-valuemin={0}
          aria-valuemax={100}
        >
          <span style={{ width: `${String(shown)}%` }} />
        </div>
        <span className="qv-agent-progress__value">{shown}%</span>
      </div>
      {agent.detail !== undefined && <p className="qv-agent-row__detail">{agent.detail}</p>}
      {agent.pendingApproval !== undefined && (
        <p className="qv-agent-row__waiting">
          Waiting for approval: {agent.pendingApproval.summary}
        </p>
      )}
      {agent.reviewBundle !== undefined && <ReviewSummary bundle={agent.reviewBundle} />}
      {(agent.logsCount !== undefined || agent.artifactsCount !== undefined) && (
        <div className="qv-agent-row__counts">
          {agent.logsCount !== undefined && <span>Logs: {agent.logsCount}</span>}
          {agent.artifactsCount !== undefined && <span>Artifacts: {agent.artifactsCount}</span>}
        </div>
      )}
      {logs.length > 0 && (
        <ul className="qv-agent-row__logs">
          {logs.slice(-5).map((log) => (
            <li key={log.id}>{log.message}</li>
          ))}
        </ul>
      )}
      {artifacts.length > 0 && (
        <div className="qv-agent-row__artifacts">
          {artifacts.slice(0, 5).map((artifact) => (
            <button
              key={artifact.id}
              type="button"
              className="qv-agent-artifact"
              disabled={artifact.uri === undefined}
              title={artifact.uri}
              onClick={() => artifact.uri !== undefined && void openArtifact(artifact.uri)}
            >
              {artifact.name}
            </button>
          ))}
        </div>
      )}
      {timeline.length > 0 && (
        <ol className="qv-agent-row__timeline">
          {timeline.slice(-6).map((item) => (
            <li key={item.id}>{item.title}</li>
          ))}
        </ol>
      )}
      <Footer agent={agent} />
      {agent.errorMessage !== undefined && (
        <p className="qv-agent-row__error">{agent.errorMessage}</p>
      )}
      {error !== null && (
        <p className="qv-agent-row__error" role="alert">
          {error}
        </p>
      )}
      <AgentRowActions agent={agent} onError={setError} />
    </article>
  );
}
