// The operations view's command centre for background agents: spawn one from a task, refresh
// the list, see this conversation's agents in lanes by status beside the selected one's detail,
// and act on each through its row.
import { useEffect, useMemo, useState } from "react";
import { workspaceIdOf } from "../../gateway/workspace-identity";
import { useRuntimeActions } from "../../hooks/use-runtime-actions";
import { failureText } from "../../lib/failure-text";
import { useAgentStore } from "../../stores/agent-store";
import { useCapability } from "../../stores/capability-store";
import { useSessionStore } from "../../stores/session-store";
import { UnavailableState } from "../frame/UnavailableState";
import { Icon } from "../icons";
import { AgentDetail } from "./AgentDetail";
import {
  activeCount,
  agentLanes,
  inScope,
  isDailyLimitFailure,
  summaryTiles,
  type TileIcon,
} from "./agent-panel-model";
import { AgentRow } from "./AgentRow";
import "./AgentPanel.css";

export const PANEL_TITLE = "Background agents";
const UNAVAILABLE_DESCRIPTION =
  "Long-running agent work controlled through Gateway and executed by an explicitly selected workspace runtime.";
const EMPTY_TEXT =
  "No background agents for this session. Spawn one from a task and Quorvantel will keep the work attached to the selected workspace runtime.";
const DAILY_LIMIT_NOTICE =
  "A previous background agent hit the daily limit. It is hidden from the active work list so the cockpit only shows actionable agents.";

function SpawnForm({
  task,
  onTask,
  spawning,
  canSpawn,
  onSpawn,
}: {
  task: string;
  onTask: (text: string) => void;
  spawning: boolean;
  canSpawn: boolean;
  onSpawn: () => void;
}) {
  return (
    <form
      className="qv-agent-spawn"
      onSubmit={(event) => {
        event.preventDefault();
        onSpawn();
      }}
    >
      <label className="qv-agent-spawn__label" htmlFor="qv-agent-spawn-task">
        Spawn background agent
      </label>
      <textarea
        id="qv-agent-spawn-task"
        className="qv-agent-spawn__task"
        rows={3}
        placeholder="Describe the long-running task"
        value={task}
        disabled={spawning || !canSpawn}
        onChange={(event) => onTask(event.target.value)}
      />
      <button
        type="submit"
        className="qv-button qv-button--primary"
        disabled={spawning || !canSpawn || task.trim() === ""}
      >
        {spawning ? "Spawning…" : "Spawn agent"}
      </button>
    </form>
  );
}

function TileGlyph({ icon }: { icon: TileIcon }) {
  if (icon === "cross")
    return <Icon name="plus" className="qv-agent-tile__icon qv-agent-tile__icon--turned" />;
  return <Icon name={icon} className="qv-agent-tile__icon" />;
}

export function AgentPanel() {
  const capability = useCapability("cloud_agent");
  const conversationId = useSessionStore((state) => state.conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const workspace = useSessionStore((state) => state.workspace);
  const agents = useAgentStore((state) => state.agents);
  const actions = useRuntimeActions();
  const [refreshing, setRefreshing] = useState(false);
  const [spawning, setSpawning] = useState(false);
  const [task, setTask] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);

  const workspaceId = workspaceIdOf(workspace);
  const { scoped, visible, dailyLimited } = useMemo(() => {
    const scope = { conversationId, runtimeSessionId, workspaceId };
    const inPanel = agents.filter((agent) => inScope(agent, scope));
    const hidden = inPanel.filter(isDailyLimitFailure);
    return {
      scoped: inPanel,
      visible: inPanel.filter((agent) => !hidden.includes(agent)),
      dailyLimited: hidden.length > 0,
    };
  }, [agents, conversationId, runtimeSessionId, workspaceId]);
  // A selection that left the list falls back to the first agent shown.
  const selected = visible.find((agent) => agent.id === selectedId) ?? visible[0] ?? null;

  const available = capability.available;
  useEffect(() => {
    // Without a runtime session there is nothing to ask; the list comes with the next session.
    if (!available || runtimeSessionId === null) return;
    // A failure is on the connection's error line already.
    actions.listBackgroundAgents().catch(() => undefined);
  }, [actions, available, conversationId, runtimeSessionId]);

  if (!available) {
    return (
      <UnavailableState
        title={PANEL_TITLE}
        description={UNAVAILABLE_DESCRIPTION}
        reason={capability.reason}
      />
    );
  }

  const refresh = async () => {
    if (refreshing) return;
    setRefreshing(true);
    setError(null);
    try {
      await actions.listBackgroundAgents();
    } catch (failure) {
      setError(failureText(failure, "Background agent refresh failed"));
    } finally {
      setRefreshing(false);
    }
  };

  const spawn = async () => {
    const text = task.trim();
    if (text === "" || spawning) return;
    setSpawning(true);
    setError(null);
    try {
      await actions.spawnBackgroundAgent(text);
      setTask("");
    } catch (failure) {
      setError(failureText(failure, "Background agent spawn failed"));
    } finally {
      setSpawning(false);
    }
  };

  const form = (
    <SpawnForm
      task={task}
      onTask={setTask}
      spawning={spawning}
      canSpawn={workspace !== null}
      onSpawn={() => void spawn()}
    />
  );
  const errorLine = error !== null && (
    <p className="qv-agent-panel__error" role="alert">
      {error}
    </p>
  );

  if (scoped.length === 0) {
    return (
      <section className="qv-agent-panel qv-agent-panel--empty" aria-label={PANEL_TITLE}>
        <h3 className="qv-agent-panel__title">{PANEL_TITLE}</h3>
        {form}
        {errorLine}
        <p className="qv-agent-muted">{EMPTY_TEXT}</p>
        <button
          type="button"
          className="qv-button"
          disabled={refreshing}
          onClick={() => void refresh()}
        >
          {refreshing ? "Refreshing…" : "Refresh agents"}
        </button>
      </section>
    );
  }

  return (
    <section className="qv-agent-panel" aria-label={PANEL_TITLE}>
      <header className="qv-agent-panel__header">
        <div>
          <h3 className="qv-agent-panel__title">Agent Command Center</h3>
          <p className="qv-agent-muted">
            {runtimeSessionId === null ? "No runtime selected" : `Runtime ${runtimeSessionId}`}
          </p>
        </div>
        <div className="qv-agent-panel__meta">
          <span>
            {activeCount(visible)} active · {visible.length} visible
          </span>
          <button
            type="button"
            className="qv-button"
            disabled={refreshing}
            onClick={() => void refresh()}
          >
            {refreshing ? "Refreshing…" : "Refresh"}
          </button>
        </div>
      </header>
      <div className="qv-agent-tiles">
        {summaryTiles(visible).map((tile) => (
          <div key={tile.label} className="qv-agent-tile">
            <TileGlyph icon={tile.icon} />
            <span className="qv-agent-tile__label">{tile.label}</span>
            <span className="qv-agent-tile__count">{tile.count}</span>
          </div>
        ))}
      </div>
      {form}
      {errorLine}
      {dailyLimited && <p className="qv-agent-panel__notice">{DAILY_LIMIT_NOTICE}</p>}
      <div className="qv-agent-panel__body">
        <div className="qv-agent-lanes">
          {agentLanes(visible).map(({ lane, agents: held }) => (
            <section key={lane.id} className="qv-agent-lane" aria-label={lane.label}>
              <header className="qv-agent-lane__head">
                <span className={`qv-agent-lane__dot qv-agent-lane__dot--${lane.tone}`} />
                <span className="qv-agent-lane__label">{lane.label}</span>
                <span className="qv-agent-lane__count">{held.length}</span>
              </header>
              {held.map((agent) => (
                <AgentRow
                  key={agent.id}
                  agent={agent}
                  selected={agent.id === selected?.id}
                  onOpen={(opened) => setSelectedId(opened.id)}
                />
              ))}
            </section>
          ))}
        </div>
        <AgentDetail agent={selected} />
      </div>
    </section>
  );
}
