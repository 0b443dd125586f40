import { describe, expect, it } from "vitest";
import type { CascadeFlowItem } from "../../lib/timeline-types";
import { useActivityStore } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { deliver } from "../test-support";
import { RECOVERY_REQUIRED } from "./cascade-messages";
import { withPlanGateway } from "./test-support";

withPlanGateway();

type Message = [type: string, data: Record<string, unknown>];

const send = (messages: readonly Message[]) => {
  for (const [type, data] of messages) deliver({ type, data: { conversationId: "c1", ...data } });
};
const cards = () =>
  useTimelineStore
    .getState()
    .timeline.filter((item): item is CascadeFlowItem => item.kind === "cascade-flow");
const feed = () =>
  useActivityStore.getState().items.map((item) => ({
    id: item.id,
    status: "status" in item ? item.status : undefined,
    ...("errorMessage" in item && item.errorMessage !== undefined
      ? { errorMessage: item.errorMessage }
      : {}),
  }));
const notices = () =>
  useTimelineStore
    .getState()
    .timeline.flatMap((item) => (item.kind === "system-notice" ? [item.text] : []));
const active = () => useSessionStore.getState().activeCascadeFlowId;

const CREATED: Message = [
  "cascade.flow.created",
  {
    flow: {
      id: "f1",
      title: "Rename the module",
      status: "planning",
      steps: [
        { id: "s1", title: "Read files", tool: "read_file" },
        { id: "s2", name: "Edit", status: "bogus" },
        { title: "no id" },
      ],
    },
  },
];
const step = (type: string, stepId: string, data: Record<string, unknown> = {}): Message => [
  `cascade.step.${type}`,
  { flowId: "f1", stepId, ...data },
];

describe("a cascade flow's messages", () => {
  it("a created flow becomes the active one with its listed steps", () => {
    send([CREATED]);
    expect(active()).toBe("f1");
    expect(cards()).toMatchObject([
      {
        flowId: "f1",
        title: "Rename the module",
        status: "planning",
        steps: [
          { id: "s1", name: "Read files", status: "pending", tool: "read_file" },
          { id: "s2", name: "Edit", status: "pending" },
        ],
      },
    ]);
  });

  it.each<[string, Message[], Record<string, unknown>, Record<string, unknown>[]]>([
    [
      "steps run, wait and complete",
      [
        ["cascade.flow.started", { id: "f1" }],
        step("approval_required", "s1", { stepName: "Read the files", tool: "read_file" }),
        step("approved", "s1"),
        step("completed", "s1", { stepTitle: "Read the files" }),
        step("started", "s3", { stepName: "Run tests", tool: "run_command" }),
      ],
      {
        status: "running",
        steps: [
          { id: "s1", name: "Read the files", status: "completed", tool: "read_file" },
          { id: "s2", status: "pending" },
          { id: "s3", name: "Run tests", status: "running", tool: "run_command" },
        ],
      },
      [
        { id: "cascade:f1:s1", status: "completed" },
        { id: "cascade:f1:s3", status: "running" },
      ],
    ],
    [
      "approved, rejected and recovery keep a step's title",
      [
        step("approved", "s1"),
        step("rejected", "s2", { message: "not now" }),
        step("recovery_required", "s1"),
      ],
      {
        status: "awaiting_recovery",
        steps: [
          { id: "s1", name: "Read files", status: "failed", error: RECOVERY_REQUIRED },
          { id: "s2", name: "Edit", status: "rejected", error: "not now" },
        ],
      },
      [{ id: "cascade:f1:s1", status: "failed", errorMessage: RECOVERY_REQUIRED }],
    ],
    [
      "a failed step carries its text",
      [step("failed", "s2", { error: "exit 2" })],
      { steps: [{ id: "s1" }, { id: "s2", name: "Edit", status: "failed", error: "exit 2" }] },
      [{ id: "cascade:f1:s2", status: "failed", errorMessage: "exit 2" }],
    ],
    [
      "a step without its ids changes nothing",
      [step("started", ""), ["cascade.step.started", { stepId: "s1" }]],
      { steps: [{ status: "pending" }, { status: "pending" }] },
      [],
    ],
    [
      "a query reply updates the card but not the active flow",
      [["cascade.flow.query.response", { flow: { id: "f1", status: "paused", steps: [] } }]],
      { status: "paused", steps: [] },
      [],
    ],
    [
      "a re-created flow with an odd status keeps its own",
      [["cascade.flow.created", { flowId: "f1", status: "zooming" }]],
      { status: "planning", title: "Rename the module" },
      [],
    ],
  ])("%s", (_, messages, shown, entries) => {
    send([CREATED, ...messages]);
    expect(cards()).toHaveLength(1);
    expect(cards()[0]).toMatchObject(shown);
    expect(feed()).toEqual(entries);
    expect(active()).toBe("f1");
  });

  it("a step before its flow's card is in the feed only", () => {
    send([step("started", "s1", { stepName: "Early" })]);
    expect(cards()).toEqual([]);
    expect(feed()).toEqual([{ id: "cascade:f1:s1", status: "running" }]);
    send([CREATED]);
    expect(cards()[0]?.steps.map((s) => s.status)).toEqual(["pending", "pending"]);
  });

  it("a recovery shows the failed step, the waiting flow and an error notice", () => {
    send([CREATED, step("recovery_required", "s2", { message: "Disk full" })]);
    expect(cards()[0]?.status).toBe("awaiting_recovery");
    expect(notices()).toEqual(["Disk full"]);
    expect(active()).toBe("f1");
  });

  it.each<[string, Message, string | null, string]>([
    ["completed", ["cascade.flow.completed", { flowId: "f1" }], null, "completed"],
    ["completed without an id", ["cascade.flow.completed", {}], "f1", "planning"],
    ["cancelled", ["cascade.flow.cancelled", { flowId: "f1" }], null, "cancelled"],
    ["cancelled without an id", ["cascade.flow.cancelled", {}], null, "planning"],
  ])("a flow %s", (_, message, stillActive, status) => {
    send([CREATED, message]);
    expect(active()).toBe(stillActive);
    expect(cards()[0]?.status).toBe(status);
  });

  it("a completed flow gets its feed entry", () => {
    send([CREATED, ["cascade.flow.completed", { flowId: "f1" }]]);
    expect(feed()).toEqual([{ id: "cascade-flow:f1", status: "completed" }]);
  });

  it("a message of another conversation changes nothing", () => {
    deliver({ type: "cascade.flow.created", data: { conversationId: "c2", flowId: "f9" } });
    expect(cards()).toEqual([]);
    expect(active()).toBeNull();
  });
});
