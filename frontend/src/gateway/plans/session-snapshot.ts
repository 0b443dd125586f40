// After a reconnect inside a running session, the plan the agent was working on and the cascade
// flow that was running are asked for again and put back into the timeline. Both requests of one
// hydration share a correlation id; each waits 10 s, is retried once after 3 s with the same id,
// and then given up without a word. A reply, time-out or retry acts only while its surface is
// still waiting under that id, so replies to an older hydration and second replies are dropped.
import { useTimelineStore } from "../../stores/timeline-store";
import type { GatewayRecord } from "../gateway-record";
import type { SessionSnapshotClient } from "../snapshot-client";
import {
  pickResumedPlan,
  readSnapshotFlow,
  readSnapshotPlans,
  scopeValue,
  type SnapshotScope,
} from "./snapshot-replies";

export const SNAPSHOT_TIMEOUT_MS = 10_000;
export const RETRY_DELAY_MS = 3_000;

export const RESUMED_PLAN = "Resumed plan from server";
export const RESUMED_CASCADE = "Resumed cascade flow from server";

type Surface = "plan" | "cascade";

interface InflightState extends SnapshotScope {
  seq: string;
  retried: boolean;
  timer: ReturnType<typeof setTimeout> | null;
  retryTimer: ReturnType<typeof setTimeout> | null;
}

type Send = (json: string) => unknown;

export function createSnapshotClient(
  send: Send,
  now: () => number = Date.now,
): SessionSnapshotClient {
  let seqCounter = 0;
  let disposed = false;
  const inflight: Record<Surface, InflightState | null> = { plan: null, cascade: null };

  const clear = (surface: Surface) => {
    const state = inflight[surface];
    if (state === null) return;
    if (state.timer !== null) clearTimeout(state.timer);
    if (state.retryTimer !== null) clearTimeout(state.retryTimer);
    inflight[surface] = null;
  };

  /** The surface's state while it is still waiting under this id. */
  const waiting = (surface: Surface, seq: string | null): InflightState | null => {
    const state = inflight[surface];
    return state !== null && seq !== null && state.seq === seq ? state : null;
  };

  // A failed hand-over is left to the time-out, which leads to the retry.
  const transmit = (message: Record<string, unknown>) => {
    try {
      const sent = send(JSON.stringify(message));
      if (sent instanceof Promise) sent.catch(() => undefined);
    } catch {
      // As above.
    }
  };

  const sendRequest = (surface: Surface, state: InflightState) => {
    if (surface === "plan") {
      const data: Record<string, string> = {};
      if (state.workspaceId !== null) data.workspaceId = state.workspaceId;
      if (state.conversationId !== null) data.conversationId = state.conversationId;
      transmit({ type: "plan_snapshot_request", correlationId: state.seq, data });
    } else {
      transmit({ type: "cascade_snapshot_request", correlationId: state.seq, data: {} });
    }
  };

  const startTimeout = (surface: Surface, state: InflightState) => {
    state.timer = setTimeout(() => {
      if (waiting(surface, state.seq) === state) retryOrGiveUp(surface, state);
    }, SNAPSHOT_TIMEOUT_MS);
  };

  const retryOrGiveUp = (surface: Surface, state: InflightState) => {
    if (state.timer !== null) clearTimeout(state.timer);
    state.timer = null;
    if (state.retried) {
      clear(surface);
      return;
    }
    state.retried = true;
    state.retryTimer = setTimeout(() => {
      state.retryTimer = null;
      if (disposed || waiting(surface, state.seq) !== state) return;
      startTimeout(surface, state);
      sendRequest(surface, state);
    }, RETRY_DELAY_MS);
  };

  return {
    requestHydration(workspaceId, conversationId) {
      if (disposed) return;
      clear("plan");
      clear("cascade");
      const scope = {
        workspaceId: scopeValue(workspaceId),
        conversationId: scopeValue(conversationId),
      };
      seqCounter += 1;
      const seq = `snap-${String(seqCounter)}-${String(now())}`;
      for (const surface of ["plan", "cascade"] as const) {
        const state: InflightState = {
          seq,
          retried: false,
          timer: null,
          retryTimer: null,
          ...scope,
        };
        inflight[surface] = state;
        startTimeout(surface, state);
      }
      for (const surface of ["plan", "cascade"] as const) {
        const state = inflight[surface];
        if (state !== null) sendRequest(surface, state);
      }
    },

    onPlanSnapshotResponse(record: GatewayRecord, correlationId) {
      const state = waiting("plan", correlationId);
      if (state === null) return;
      clear("plan");
      const plan = pickResumedPlan(readSnapshotPlans(record), state);
      if (plan === null) return;
      const timeline = useTimelineStore.getState();
      timeline.upsertPlanCard({
        planId: plan.id,
        status: plan.status,
        steps: plan.steps,
        ...(plan.title === undefined ? {} : { title: plan.title }),
      });
      timeline.appendSystemNotice({ variant: "hydrated", text: RESUMED_PLAN });
    },

    onCascadeSnapshotResponse(record: GatewayRecord, correlationId) {
      if (waiting("cascade", correlationId) === null) return;
      clear("cascade");
      const flow = readSnapshotFlow(record);
      if (flow === null) return;
      const timeline = useTimelineStore.getState();
      const known = timeline.timeline.some(
        (item) => item.kind === "cascade-flow" && item.flowId === flow.flowId,
      );
      // The snapshot carries no flow status: a known card keeps its own.
      timeline.upsertCascadeFlow({
        flowId: flow.flowId,
        ...(known ? {} : { status: "running" as const }),
        ...(flow.steps === undefined ? {} : { steps: flow.steps }),
      });
      timeline.appendSystemNotice({ variant: "hydrated", text: RESUMED_CASCADE });
    },

    onSnapshotError(surface, correlationId) {
      const state = waiting(surface, correlationId);
      if (state !== null) retryOrGiveUp(surface, state);
    },

    dispose() {
      disposed = true;
      clear("plan");
      clear("cascade");
    },
  };
}
