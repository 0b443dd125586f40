import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import type { CascadeFlowItem, PlanCardItem } from "../../lib/timeline-types";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { getSessionSnapshotClient, setSessionSnapshotClient } from "../snapshot-client";
import { deliver, startGatewayHarness } from "../test-support";
import { wsSend } from "../ws-commands";
import {
  createSnapshotClient,
  RESUMED_CASCADE,
  RESUMED_PLAN,
  RETRY_DELAY_MS,
  SNAPSHOT_TIMEOUT_MS,
} from "./session-snapshot";

interface Sent {
  type: string;
  correlationId: string;
  data: Record<string, unknown>;
}

let sent: Sent[];
let client: ReturnType<typeof createSnapshotClient>;

const timeline = () => useTimelineStore.getState().timeline;
const notices = () =>
  timeline().flatMap((item) => (item.kind === "system-notice" ? [item.text] : []));
const planCards = () =>
  timeline().filter((item): item is PlanCardItem => item.kind === "plan-card");
const flowCards = () =>
  timeline().filter((item): item is CascadeFlowItem => item.kind === "cascade-flow");
const sentOf = (type: string) => sent.filter((message) => message.type === type);

beforeEach(() => {
  vi.useFakeTimers();
  useTimelineStore.getState().reset();
  sent = [];
  client = createSnapshotClient(
    (json) => void sent.push(JSON.parse(json) as Sent),
    () => 1700,
  );
});
afterEach(() => {
  client.dispose();
  vi.useRealTimers();
});

describe("a hydration's requests", () => {
  it("sends both with one id, the plan request scoped, and retries each once with that id", () => {
    client.requestHydration("desktop:/w", "c1");
    expect(sent).toEqual([
      {
        type: "plan_snapshot_request",
        correlationId: "snap-1-1700",
        data: { workspaceId: "desktop:/w", conversationId: "c1" },
      },
      { type: "cascade_snapshot_request", correlationId: "snap-1-1700", data: {} },
    ]);

    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS + RETRY_DELAY_MS - 1);
    expect(sent).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(sent.slice(2).map((message) => message.correlationId)).toEqual([
      "snap-1-1700",
      "snap-1-1700",
    ]);
    expect(sentOf("plan_snapshot_request")[1]?.data).toEqual({
      workspaceId: "desktop:/w",
      conversationId: "c1",
    });

    // The second attempt times out too: given up without a word.
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS + RETRY_DELAY_MS);
    expect(sent).toHaveLength(4);
    expect(timeline()).toEqual([]);
  });

  it.each([
    ["empty scope values", "", null, {}],
    ["only a workspace", "desktop:/w", "", { workspaceId: "desktop:/w" }],
  ])("leaves out %s", (_, workspaceId, conversationId, data) => {
    client.requestHydration(workspaceId, conversationId);
    expect(sentOf("plan_snapshot_request")[0]?.data).toEqual(data);
  });

  it("treats a send that throws or rejects like no answer", () => {
    const failing = createSnapshotClient(() => {
      sent.push({ type: "attempt", correlationId: "", data: {} });
      if (sent.length === 1) throw new Error("socket gone");
      return Promise.reject(new Error("socket gone"));
    });
    failing.requestHydration(null, "c1");
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS + RETRY_DELAY_MS);
    expect(sent).toHaveLength(4);
    failing.dispose();
  });

  it("a new hydration during a pending retry cancels it; replies to the old id are dropped", () => {
    client.requestHydration(null, "c1");
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS);
    client.requestHydration(null, "c1");
    expect(sentOf("plan_snapshot_request").map((m) => m.correlationId)).toEqual([
      "snap-1-1700",
      "snap-2-1700",
    ]);
    vi.advanceTimersByTime(RETRY_DELAY_MS);
    expect(sent).toHaveLength(4);
    client.onPlanSnapshotResponse({ plans: [{ id: "p1", status: "draft" }] }, "snap-1-1700");
    expect(planCards()).toEqual([]);
  });

  it("a disposed client, or one replaced in the slot, never sends again", () => {
    setSessionSnapshotClient(client);
    client.requestHydration(null, "c1");
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS);
    setSessionSnapshotClient(null);
    vi.advanceTimersByTime(RETRY_DELAY_MS + SNAPSHOT_TIMEOUT_MS);
    client.requestHydration(null, "c1");
    expect(sent).toHaveLength(2);
  });
});

const PLAN = (id: string, status?: string, extra: Record<string, unknown> = {}) => ({
  id,
  title: `Plan ${id}`,
  ...(status === undefined ? {} : { status }),
  conversationId: "c1",
  workspaceId: "desktop:/w",
  steps: [{ id: "s1", description: "Read  the\nREADME", status: "pending", targetFiles: [] }],
  ...extra,
});

describe("a plan reply", () => {
  it.each([
    ["the running plan over a draft", [PLAN("a", "draft"), PLAN("b", "in_progress")], "b"],
    ["an accepted plan over a draft", [PLAN("a", "draft"), PLAN("b", "accepted")], "b"],
    ["a plan with no status, as a draft", [PLAN("a")], "a"],
    ["nothing for a completed plan alone", [PLAN("a", "completed")], null],
    ["nothing for another conversation", [PLAN("a", "draft", { conversationId: "c2" })], null],
    ["nothing for a plan without a workspace", [PLAN("a", "draft", { workspaceId: 7 })], null],
    ["nothing for entries without an id", [{ ...PLAN("a", "draft"), id: "" }, "plan"], null],
  ])("shows %s", (_, plans, shownId) => {
    client.requestHydration("desktop:/w", "c1");
    client.onPlanSnapshotResponse({ plans }, "snap-1-1700");
    expect(planCards().map((card) => card.planId)).toEqual(shownId === null ? [] : [shownId]);
    expect(notices()).toEqual(shownId === null ? [] : [RESUMED_PLAN]);
  });

  it("puts the plan on its card with steps read and formatted", () => {
    useTimelineStore.getState().appendPlanCard({ planId: "b", title: "Old", status: "draft" });
    client.requestHydration("desktop:/w", "c1");
    client.onPlanSnapshotResponse(
      {
        plans: [
          PLAN("b", "in_progress", {
            steps: [
              { id: "s1", description: "Read  the\nREADME", status: "done", targetFiles: [1] },
              { id: "s2", description: 5, status: "completed", targetFiles: ["a.ts", 2] },
              { description: "no id" },
            ],
          }),
        ],
      },
      "snap-1-1700",
    );
    expect(planCards()).toHaveLength(1);
    expect(planCards()[0]).toMatchObject({
      planId: "b",
      title: "Plan b",
      status: "in_progress",
      steps: [
        { id: "s1", description: "Read the README", status: "unknown" },
        { id: "s2", description: "", status: "completed", targetFiles: ["a.ts"] },
      ],
    });
    expect(planCards()[0]?.steps[0]).not.toHaveProperty("targetFiles");
  });

  it("is dropped for another id, yet the time-out still runs", () => {
    client.requestHydration(null, "c1");
    client.onPlanSnapshotResponse({ plans: [PLAN("a", "draft")] }, "snap-9-1");
    client.onPlanSnapshotResponse({ plans: [PLAN("a", "draft")] }, null);
    expect(planCards()).toEqual([]);
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS + RETRY_DELAY_MS);
    expect(sentOf("plan_snapshot_request")).toHaveLength(2);
  });

  it("to the first attempt is taken after the retry went out; a second reply is dropped", () => {
    client.requestHydration(null, "c1");
    vi.advanceTimersByTime(SNAPSHOT_TIMEOUT_MS + RETRY_DELAY_MS);
    client.onPlanSnapshotResponse({ plans: [PLAN("a", "draft")] }, "snap-1-1700");
    client.onPlanSnapshotResponse({ plans: [PLAN("b", "draft")] }, "snap-1-1700");
    expect(planCards().map((card) => card.planId)).toEqual(["a"]);
    vi.advanceTimersByTime(2 * SNAPSHOT_TIMEOUT_MS);
    expect(sentOf("plan_snapshot_request")).toHaveLength(2);
  });

  it("errors count as time-outs: two end the surface, a third reply is dropped", () => {
    client.requestHydration(null, "c1");
    client.onSnapshotError("plan", "snap-1-1700", "busy");
    vi.advanceTimersByTime(RETRY_DELAY_MS);
    expect(sentOf("plan_snapshot_request")).toHaveLength(2);
    client.onSnapshotError("plan", "snap-1-1700", "busy");
    client.onPlanSnapshotResponse({ plans: [PLAN("a", "draft")] }, "snap-1-1700");
    vi.advanceTimersByTime(2 * SNAPSHOT_TIMEOUT_MS);
    expect(sentOf("plan_snapshot_request")).toHaveLength(2);
    expect(timeline()).toEqual([]);
    // The cascade surface went its own way meanwhile.
    expect(sentOf("cascade_snapshot_request")).toHaveLength(2);
  });
});

describe("a cascade reply", () => {
  const reply = (fields: Record<string, unknown>) => {
    client.requestHydration(null, "c1");
    client.onCascadeSnapshotResponse(fields, "snap-1-1700");
  };

  it("adds a running card for an unknown flow, steps in record order", () => {
    reply({
      flowId: "f1",
      steps: {
        b: { title: "Build", status: "running", tool: "run_command" },
        a: { name: "Lint", status: "odd", error: "boom" },
        c: "not a step",
        d: {},
      },
    });
    expect(flowCards()).toMatchObject([
      {
        flowId: "f1",
        status: "running",
        steps: [
          { id: "b", name: "Build", status: "running", tool: "run_command" },
          { id: "a", name: "Lint", status: "pending", error: "boom" },
          { id: "d", name: "d", status: "pending" },
        ],
      },
    ]);
    expect(notices()).toEqual([RESUMED_CASCADE]);
  });

  it.each([
    ["an empty record empties the steps", { steps: {} }, []],
    ["no steps leave them", {}, [{ id: "s1", name: "Old", status: "failed" }]],
    [
      "a list is read by position",
      { steps: [{ title: "First" }] },
      [{ id: "0", name: "First", status: "pending" }],
    ],
  ])("for a known flow: %s, and its status stays", (_, fields, steps) => {
    useTimelineStore.getState().upsertCascadeFlow({
      flowId: "f1",
      status: "awaiting_recovery",
      steps: [{ id: "s1", name: "Old", status: "failed" }],
    });
    reply({ flowId: "f1", ...fields });
    expect(flowCards()).toHaveLength(1);
    expect(flowCards()[0]).toMatchObject({ status: "awaiting_recovery", steps });
  });

  it("without a flow id changes nothing", () => {
    reply({ flowId: "", steps: {} });
    expect(timeline()).toEqual([]);
  });
});

describe("snapshots after a hello_ack", () => {
  let harness: ReturnType<typeof startGatewayHarness>;
  const snapshotRequests = () =>
    harness.sent().filter((message) => message.type.endsWith("_snapshot_request"));

  beforeEach(() => {
    harness = startGatewayHarness();
    setSessionSnapshotClient(createSnapshotClient(wsSend));
  });
  afterEach(() => {
    setSessionSnapshotClient(null);
    uninstallNativeDouble();
  });

  it("asks nothing while no conversation is adopted", () => {
    deliver({ type: "hello_ack", sessionId: "rs-1" });
    expect(snapshotRequests()).toEqual([]);
  });

  it("asks for both in the open conversation and merges the routed replies", () => {
    useSessionStore.setState({ conversationId: "c1", workspace: { path: "/w", name: "w" } });
    deliver({ type: "hello_ack", sessionId: "rs-1" });
    const [plan, cascade] = snapshotRequests();
    expect(plan).toMatchObject({ data: { workspaceId: "desktop:/w", conversationId: "c1" } });
    expect(cascade?.correlationId).toBe(plan?.correlationId);
    const correlationId = plan?.correlationId;
    deliver({ type: "plan_snapshot_response", correlationId, data: { plans: [PLAN("a")] } });
    deliver({ type: "cascade_snapshot_response", correlationId, payload: { flowId: "f1" } });
    expect(notices()).toEqual([RESUMED_PLAN, RESUMED_CASCADE]);
    expect(getSessionSnapshotClient()).not.toBeNull();
  });
});
