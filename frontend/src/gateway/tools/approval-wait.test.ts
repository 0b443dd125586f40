import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useApprovalStore, type ApprovalDecision } from "../../stores/approval-store";
import { resolvedApproval, singleApproval } from "../../lib/approvals/approval-testing";
import {
  APPROVAL_TIMEOUT_MS,
  GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS,
  waitForGatewayApproval,
  type ApprovalScope,
} from "./approval-wait";

const SCOPE: ApprovalScope = { requestId: "t1", conversationId: "c1", targetSession: "s1" };

function settled<T>(promise: Promise<T>) {
  const state: { value?: T; error?: unknown; done: boolean } = { done: false };
  promise.then(
    (value) => Object.assign(state, { value, done: true }),
    (error: unknown) => Object.assign(state, { error, done: true }),
  );
  return state;
}

const pending = (id = "t1", conversationId: string | null = "c1", targetSession?: string) =>
  useApprovalStore.setState((state) => ({
    pending: [...state.pending, singleApproval(id, { conversationId, targetSession })],
  }));
const resolve = (decision: ApprovalDecision, id = "t1") =>
  useApprovalStore.setState((state) => ({
    resolved: [...state.resolved, resolvedApproval(id, decision, { conversationId: "c1" })],
  }));

beforeEach(() => {
  vi.useFakeTimers();
  useApprovalStore.getState().reset();
});
afterEach(() => vi.useRealTimers());

describe("waiting for the gateway's approval", () => {
  it("fails when no open record appears within 5 s", async () => {
    const wait = settled(waitForGatewayApproval(SCOPE));
    await vi.advanceTimersByTimeAsync(GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS - 1);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.error).toEqual(
      new Error("gateway approval session was not observed for t1 within 5000ms"),
    );
  });

  it("waits past 5 s once the record is seen, and rejects after 5 minutes open", async () => {
    const wait = settled(waitForGatewayApproval(SCOPE));
    await vi.advanceTimersByTimeAsync(4_000);
    pending();
    await vi.advanceTimersByTimeAsync(APPROVAL_TIMEOUT_MS - 1);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.value).toBe("reject");
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ["approved", "approve"],
    ["executed", "approve"],
    ["rejected", "reject"],
    ["timeout", "reject"],
    ["failed", "reject"],
    ["cancelled", "reject"],
  ] as const)("a record resolved %s ends the wait with %s", async (decision, outcome) => {
    const wait = settled(waitForGatewayApproval(SCOPE));
    pending();
    await vi.advanceTimersByTimeAsync(60_000);
    resolve(decision);
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.value).toBe(outcome);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("takes a decision already made", async () => {
    resolve("approved");
    await expect(waitForGatewayApproval(SCOPE)).resolves.toBe("approve");
  });

  it.each([
    ["another id", { requestId: "t2", conversationId: "c1" }, ["t1", "c1"]],
    ["another conversation", { requestId: "t1", conversationId: "c2" }, ["t1", "c1"]],
    ["no conversation on the request", { requestId: "t1" }, ["t1", "c1"]],
    ["another target session", SCOPE, ["t1", "c1", "s2"]],
  ] as const)("does not take a record of %s", async (_case, scope, record) => {
    const [id, conversationId, targetSession] = record;
    const wait = settled(waitForGatewayApproval(scope));
    pending(id, conversationId, targetSession);
    await vi.advanceTimersByTimeAsync(GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS);
    expect(wait.error).toBeInstanceOf(Error);
  });

  it("takes a record without a target session for a request with one", async () => {
    const wait = settled(waitForGatewayApproval(SCOPE));
    pending("t1", "c1");
    await vi.advanceTimersByTimeAsync(GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS);
    expect(wait.done).toBe(false);
    resolve("approved");
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.value).toBe("approve");
  });
});
