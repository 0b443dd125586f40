import { describe, expect, it } from "vitest";
import type { PlanCardItem } from "../../lib/timeline-types";
import { useActivityStore, type PlanActivity } from "../../stores/activity-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { deliver } from "../test-support";
import { PLANNING_DONE, PLANNING_TEXT } from "./planning-progress";
import { withPlanGateway } from "./test-support";

withPlanGateway();

type Message = [type: string, data: Record<string, unknown>];

const send = (messages: readonly Message[]) => {
  for (const [type, data] of messages) deliver({ type, data });
};
const card = () =>
  useTimelineStore
    .getState()
    .timeline.find((item): item is PlanCardItem => item.kind === "plan-card");
const entry = () =>
  useActivityStore.getState().items.find((item): item is PlanActivity => item.kind === "plan");
const notices = () =>
  useTimelineStore
    .getState()
    .timeline.flatMap((item) => (item.kind === "system-notice" ? [[item.variant, item.text]] : []));
const pending = () => useSessionStore.getState().pendingPlan;

const GENERATED: Message = [
  "ai.plan.generated",
  {
    conversationId: "c1",
    plan: {
      id: "p1",
      title: "Tidy the build",
      steps: [
        { id: "s1", description: "Read  the\nMakefile", targetFiles: ["Makefile", 3] },
        { id: "s2", description: "Split the targets", status: "weird" },
        { description: "no id" },
      ],
    },
  },
];
const at = (type: string, data: Record<string, unknown> = {}): Message => [
  type,
  { planId: "p1", ...data },
];

describe("a plan's messages", () => {
  it("a generated plan becomes a draft card and feed entry, and waits for a decision", () => {
    send([GENERATED]);
    expect(pending()).toBe(true);
    expect(card()).toMatchObject({
      planId: "p1",
      title: "Tidy the build",
      status: "draft",
      steps: [
        {
          id: "s1",
          description: "Read the Makefile",
          status: "pending",
          targetFiles: ["Makefile"],
        },
        { id: "s2", description: "Split the targets", status: "pending" },
      ],
    });
    expect(entry()).toMatchObject({
      id: "plan:p1",
      conversationId: "c1",
      plan: { id: "p1", status: "draft", steps: [{ id: "s1" }, { id: "s2" }] },
    });
  });

  it.each<[string, Message[], Record<string, unknown>, string | undefined, boolean]>([
    [
      "accepted, steps run",
      [
        at("ai.plan.accepted"),
        at("ai.plan.step.start", { step: { id: "s1" } }),
        at("ai.plan.step.complete", { stepId: "s1" }),
        at("ai.plan.step.start", { stepId: "s2" }),
      ],
      { status: "in_progress", steps: [{ status: "completed" }, { status: "in_progress" }] },
      "in_progress",
      false,
    ],
    [
      "a step fails with its error",
      [at("ai.plan.step.error", { stepId: "s2", message: "disk full" })],
      { steps: [{ status: "pending" }, { status: "failed", error: "disk full" }] },
      "draft",
      true,
    ],
    [
      "an unknown step changes nothing",
      [
        at("ai.plan.step.start", { stepId: "s9" }),
        at("ai.plan.step.complete", { step: { id: "s1" } }),
      ],
      { steps: [{ status: "pending" }, { status: "pending" }] },
      "draft",
      true,
    ],
    [
      "rejected with a reason",
      [at("ai.plan.rejected", { reason: "too broad" })],
      { status: "rejected", error: "too broad" },
      "rejected",
      false,
    ],
    [
      "complete without status",
      [at("ai.plan.complete")],
      { status: "completed" },
      "completed",
      true,
    ],
    [
      "complete as failed",
      [at("ai.plan.complete", { status: "failed" })],
      { status: "failed" },
      "failed",
      true,
    ],
    [
      "complete with an odd word",
      [at("ai.plan.complete", { status: "done!" })],
      { status: "draft" },
      "draft",
      true,
    ],
    [
      "cancelled, in the feed too",
      [at("ai.plan.cancelled")],
      { status: "cancelled" },
      "cancelled",
      false,
    ],
    [
      "failed with the quota text",
      [at("ai.plan.error", { code: "QUOTA_EXHAUSTED", message: "x" })],
      {
        status: "failed",
        error: "No Plan mode requests remaining. Upgrade your plan or purchase a request pack.",
      },
      "failed",
      true,
    ],
    [
      "for another runtime session: nothing",
      [at("ai.plan.accepted", { targetSession: "rs-2" })],
      { status: "draft" },
      "draft",
      true,
    ],
  ])("%s", (_, messages, shown, feedStatus, stillPending) => {
    send([GENERATED, ...messages]);
    expect(card()).toMatchObject(shown);
    expect(entry()?.plan.status).toBe(feedStatus);
    expect(pending()).toBe(stillPending);
  });

  it("a discarded plan leaves neither card nor entry", () => {
    send([GENERATED, ["ai.plan.discarded", { planId: "p1", conversationId: "c1" }]]);
    expect(card()).toBeUndefined();
    expect(entry()).toBeUndefined();
    expect(pending()).toBe(false);
  });

  it("messages without a plan id only clear the flag where they should", () => {
    send([GENERATED, ["ai.plan.complete", {}], ["ai.plan.accepted", {}]]);
    expect(card()?.status).toBe("draft");
    expect(pending()).toBe(false);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    [
      "renames to 'Plan updated' without a title, empties steps for an empty list",
      { plan: { id: "p1", steps: [] } },
      { title: "Plan updated", status: "draft", steps: [] },
    ],
    [
      "keeps steps with a description, by planId",
      {
        planId: "p1",
        plan: {
          title: "New",
          status: "in_progress",
          steps: [
            { id: "a", description: "Do it", status: "completed", targetFiles: ["x"] },
            { id: "b" },
            { id: "c", description: "Then this" },
          ],
        },
      },
      {
        title: "New",
        status: "in_progress",
        steps: [
          { id: "a", description: "Do it", status: "completed", targetFiles: ["x"] },
          { id: "c", description: "Then this", status: "pending" },
        ],
      },
    ],
  ])("a modified plan %s", (_, data, shown) => {
    send([GENERATED, ["ai.plan.modified", data]]);
    expect(card()).toMatchObject(shown);
    expect(entry()?.plan.title).toBe("Tidy the build");
  });

  it("a modified plan with no card adds one", () => {
    send([["ai.plan.modified", { plan: { id: "p2", title: "Fresh" } }]]);
    expect(card()).toMatchObject({ planId: "p2", title: "Fresh", status: "draft", steps: [] });
  });

  it("an error without a plan fails plan mode on the error line and as a notice", () => {
    send([["ai.plan.error", {}]]);
    expect(useConnectionStore.getState().lastError).toBe("Plan mode failed.");
    expect(notices()).toEqual([["error", "Plan mode failed."]]);
  });
});

describe("planning progress", () => {
  const planning = () =>
    useActivityStore.getState().items.filter((item) => item.kind === "activity-update");

  it("shows one notice per request with the latest text, removed when done", () => {
    send([
      ["ai.plan.started", { requestId: "r1", conversationId: "c1", message: "ignored" }],
      ["ai.plan.thinking", { requestId: "r1", conversationId: "c1", message: "Reading" }],
      ["ai.plan.thinking", { requestId: "r1", conversationId: "c1", message: "Sorting" }],
    ]);
    expect(pending()).toBe(true);
    expect(notices()).toEqual([["info", "Sorting"]]);
    expect(planning()).toMatchObject([
      {
        id: "activity:plan-thinking:r1",
        requestId: "plan-thinking:r1",
        title: "Planning",
        conversationId: "c1",
        items: [{ id: "thinking", label: "Sorting", status: "in_progress" }],
      },
    ]);
    send([["ai.plan.thinking", { requestId: "r1", conversationId: "c1", done: true }]]);
    expect(notices()).toEqual([]);
    expect(planning()).toMatchObject([
      { items: [{ id: "thinking", label: PLANNING_DONE, status: "completed" }] },
    ]);
  });

  it("keys by message id, then conversation, and uses the default text", () => {
    send([
      ["ai.plan.started", { messageId: "m1", conversationId: "c1" }],
      // A message of no conversation is not this conversation's while one is open.
      ["ai.plan.started", { requestId: "r0" }],
      ["ai.plan.thinking", { conversationId: "c1" }],
    ]);
    expect(planning().map((item) => item.id)).toEqual([
      "activity:plan-thinking:m1",
      "activity:plan-thinking:c1",
    ]);
    expect(planning()[0]).toMatchObject({
      conversationId: "c1",
      items: [{ label: PLANNING_TEXT }],
    });
    expect(notices()).toEqual([["info", PLANNING_TEXT]]);
  });
});

describe("a plan's answers in chat", () => {
  const answers = () =>
    useTimelineStore.getState().timeline.filter((item) => item.kind === "assistant-text");

  it("adds the answer once per plan, as a plan-mode reply of this desktop", () => {
    send([
      ["ai.plan.chat_answer", { planId: "p1", answer: "", conversationId: "c1" }],
      [
        "ai.plan.chat_answer",
        { planId: "p1", answer: "Step 2 edits Makefile.", conversationId: "c1" },
      ],
      ["ai.plan.chat_answer", { planId: "p1", answer: "Again.", conversationId: "c1" }],
    ]);
    expect(answers()).toMatchObject([
      {
        id: "plan-answer:p1",
        content: "Step 2 edits Makefile.",
        origin: "desktop",
        routing: { surfaceMode: "plan", executionRoute: "ARCHITECT", workflowPhase: "plan" },
      },
    ]);
    expect(useSessionStore.getState().messages).toMatchObject([
      { id: "plan-answer:p1", role: "assistant", content: "Step 2 edits Makefile." },
    ]);
  });

  it("ignores an answer for another conversation, and adopts one when none is open", () => {
    send([["ai.plan.chat_answer", { planId: "p1", answer: "x", conversationId: "c2" }]]);
    expect(answers()).toEqual([]);
    useSessionStore.setState({ conversationId: null });
    send([["ai.plan.chat_answer", { planId: "p1", answer: "y", conversationId: "c2" }]]);
    expect(useSessionStore.getState().conversationId).toBe("c2");
    expect(answers()).toHaveLength(1);
  });
});
