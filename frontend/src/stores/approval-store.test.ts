import { beforeEach, describe, expect, it } from "vitest";
import { pendingForView, useApprovalStore } from "./approval-store";
import { batchApproval, singleApproval } from "../lib/approvals/approval-testing";

const store = () => useApprovalStore.getState();

beforeEach(() => store().reset());

describe("upsertPending", () => {
  it("merges a newcomer naming an existing record by any alias within the same scope", () => {
    store().upsertPending(singleApproval("run-1", { toolRunId: "run-1", state: "claimed" }));
    store().upsertPending(singleApproval("s-1", { approvalSessionId: "run-1", summary: "new" }));
    expect(store().pending).toMatchObject([{ id: "s-1", summary: "new", state: "claimed" }]);
  });

  it.each([
    ["another conversation", { conversationId: "c-2" }],
    ["another target session", { targetSession: "rs-2" }],
  ])("keeps a record of %s apart", (_case, scope) => {
    store().upsertPending(singleApproval("run-1"));
    store().upsertPending(singleApproval("run-1", scope));
    expect(store().pending).toHaveLength(2);
  });

  it("counts a missing target session as null", () => {
    store().upsertPending(singleApproval("run-1", { targetSession: null }));
    store().upsertPending(singleApproval("run-1"));
    expect(store().pending).toHaveLength(1);
  });
});

describe("updatePending", () => {
  it("merges the patch and clears a field given without a value", () => {
    store().upsertPending(
      singleApproval("run-1", { approvedFromDevice: "phone", state: "claimed" }),
    );
    store().updatePending("run-1", { state: undefined, expiresAt: "soon" });
    const [record] = store().pending;
    expect(record).toMatchObject({ approvedFromDevice: "phone", expiresAt: "soon" });
    expect(record).not.toHaveProperty("state");
  });

  it("touches only records within the patch's scope", () => {
    store().upsertPending(singleApproval("run-1"));
    store().upsertPending(singleApproval("run-1", { conversationId: "c-2" }));
    store().updatePending("run-1", { conversationId: "c-2", state: "approved" });
    expect(store().pending.map((record) => record.state)).toEqual(["pending", "approved"]);
  });
});

describe("resolve", () => {
  it("takes the first record in scope, keeps its ids and devices, and lets the first decision stand", () => {
    store().upsertPending(
      singleApproval("run-1", {
        toolRunId: "run-1",
        approvalSessionId: "s-1",
        executorDeviceId: "laptop",
      }),
    );
    store().resolve("s-1", "approved", { conversationId: "c-1", targetSession: null });
    store().resolve("run-1", "rejected", { conversationId: "c-1", targetSession: null });
    expect(store().pending).toEqual([]);
    expect(store().resolved).toMatchObject([
      {
        id: "run-1",
        toolRunId: "run-1",
        approvalSessionId: "s-1",
        decision: "approved",
        executorDeviceId: "laptop",
      },
    ]);
  });

  it("does not name a batch by a tool-run id", () => {
    store().upsertPending(batchApproval("b-1"));
    store().resolve("t1", "approved", {});
    expect(store().pending).toHaveLength(1);
  });

  it("takes the meta's scope when nothing was pending", () => {
    store().resolve("x", "timeout", { conversationId: "c-9" });
    expect(store().resolved).toMatchObject([
      { id: "x", conversationId: "c-9", targetSession: null, toolRunId: null },
    ]);
  });

  it("lists a conversation's records", () => {
    store().upsertPending(singleApproval("a"));
    store().upsertPending(singleApproval("b", { conversationId: "c-2" }));
    store().resolve("b", "approved", { conversationId: "c-2" });
    expect(store().forConversation("c-2")).toMatchObject({ pending: [], resolved: [{ id: "b" }] });
    expect(
      store()
        .forConversation("c-1")
        .pending.map((record) => record.id),
    ).toEqual(["a"]);
  });
});

describe("pendingForView", () => {
  const records = [
    singleApproval("mine", { targetSession: "rs-1" }),
    singleApproval("anyone"),
    singleApproval("other-runtime", { targetSession: "rs-2" }),
    singleApproval("other-chat", { conversationId: "c-2" }),
  ];
  it.each([
    ["c-1", "rs-1", ["mine", "anyone"]],
    ["c-1", null, ["mine", "anyone", "other-runtime"]],
    [null, "rs-1", []],
  ] as const)("conversation %s, runtime %s shows %j", (conversationId, runtime, ids) => {
    expect(pendingForView(records, conversationId, runtime).map((record) => record.id)).toEqual(
      ids,
    );
  });
});
