import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SendOutcome } from "./chat-queue-store";
import { installStoreDouble } from "../lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import {
  QUEUED_NOTICE,
  SEND_GATE_RELEASE_MS,
  queuedCount,
  useChatQueueStore,
  type ChatSend,
} from "./chat-queue-store";
import { useConnectionStore } from "./connection-store";
import { useSessionStore } from "./session-store";
import { useTimelineStore } from "./timeline-store";

const queue = () => useChatQueueStore.getState();
const notices = () =>
  useTimelineStore
    .getState()
    .timeline.flatMap((item) => (item.kind === "system-notice" ? [item.text] : []));

/** A send the test settles by hand, recording every call. */
function controlledSend() {
  const calls: string[] = [];
  const settle: ((outcome: SendOutcome | Error) => void)[] = [];
  const send: ChatSend = (text) => {
    calls.push(text);
    return new Promise<SendOutcome>((resolve, reject) => {
      settle.push((outcome) => (outcome instanceof Error ? reject(outcome) : resolve(outcome)));
    });
  };
  return { send, calls, settle };
}

const flush = () => vi.advanceTimersByTimeAsync(0);
const drain = (send: ChatSend, ready = true) => queue().drain(send, ready);

beforeEach(() => {
  vi.useFakeTimers();
  installStoreDouble(installNativeDouble(), {});
  queue().reset();
  useTimelineStore.getState().reset();
  useSessionStore.getState().reset();
  useSessionStore.setState({ conversationId: "c1", currentMode: "agent" });
  useConnectionStore.setState({ status: "connected", runtimeState: "ready" });
});
afterEach(() => {
  vi.useRealTimers();
  uninstallNativeDouble();
});

describe("send or queue", () => {
  it("agent mode: the second message waits for the first reply to start and finish", async () => {
    const { send, calls, settle } = controlledSend();
    const first = queue().sendOrQueue("one", [], send);
    expect(queue().gate).toBe(true);
    settle[0]?.("sent");
    await expect(first).resolves.toBe("sent");
    expect(queue().gate).toBe(true);

    await expect(queue().sendOrQueue("two", [], send)).resolves.toBe("queued");
    await expect(queue().sendOrQueue("three", [], send)).resolves.toBe("queued");
    expect(notices()).toEqual([QUEUED_NOTICE, QUEUED_NOTICE]);
    expect(queuedCount(queue().entries, "c1")).toBe(2);

    useTimelineStore.getState().beginStream({ id: "r1" });
    expect(queue().gate).toBe(false);
    drain(send);
    expect(calls).toEqual(["one"]);
    useTimelineStore.getState().endStream("r1", {});
    drain(send);
    drain(send);
    expect(calls).toEqual(["one", "two"]);
    settle[1]?.("sent");
    await flush();
    drain(send);
    expect(calls).toEqual(["one", "two"]);
    useTimelineStore.getState().beginStream({ id: "r2" });
    useTimelineStore.getState().endStream("r2", {});
    drain(send);
    expect(calls).toEqual(["one", "two", "three"]);
  });

  it("plan mode: the gate clears as soon as the send resolves", async () => {
    useSessionStore.setState({ currentMode: "plan" });
    const { send, calls, settle } = controlledSend();
    const first = queue().sendOrQueue("plan it", [], send);
    expect(await queue().sendOrQueue("and this", [], send)).toBe("queued");
    settle[0]?.("sent");
    await first;
    expect(queue().gate).toBe(false);
    drain(send);
    expect(calls).toEqual(["plan it", "and this"]);
  });

  it("a reply that never starts frees the queue after 15 s", async () => {
    const { send, calls, settle } = controlledSend();
    void queue().sendOrQueue("one", [], send);
    settle[0]?.("sent");
    await flush();
    await queue().sendOrQueue("two", [], send);
    await vi.advanceTimersByTimeAsync(SEND_GATE_RELEASE_MS - 1);
    drain(send);
    expect(calls).toEqual(["one"]);
    await vi.advanceTimersByTimeAsync(1);
    drain(send);
    expect(calls).toEqual(["one", "two"]);
  });

  it("does not drain while the runtime is not ready", async () => {
    const { send, calls } = controlledSend();
    useTimelineStore.getState().beginStream({ id: "r1" });
    await queue().sendOrQueue("later", [], send);
    useTimelineStore.getState().endStream("r1", {});
    drain(send, false);
    expect(calls).toEqual([]);
    drain(send, true);
    expect(calls).toEqual(["later"]);
  });

  it("a failed queued send waits at the head until the link was lost and regained", async () => {
    const { send, calls, settle } = controlledSend();
    useTimelineStore.getState().beginStream({ id: "r1" });
    await queue().sendOrQueue("a", [], send);
    await queue().sendOrQueue("b", [], send);
    useTimelineStore.getState().endStream("r1", {});
    drain(send);
    settle[0]?.(new Error("socket closed"));
    await flush();
    expect(queue().entries.map((entry) => entry.text)).toEqual(["a", "b"]);
    expect(queue().gate).toBe(false);
    drain(send);
    drain(send);
    expect(calls).toEqual(["a"]);

    useConnectionStore.setState({ status: "reconnecting" });
    drain(send, false);
    useConnectionStore.setState({ status: "connected" });
    drain(send);
    expect(calls).toEqual(["a", "a"]);
  });

  it("a refused queued send goes back to the input bar as its draft", async () => {
    const { send, settle } = controlledSend();
    useTimelineStore.getState().beginStream({ id: "r1" });
    await queue().sendOrQueue("needs approval first", [], send);
    useTimelineStore.getState().endStream("r1", {});
    drain(send);
    settle[0]?.("refused");
    await flush();
    expect(queue().entries).toEqual([]);
    expect(queue().gate).toBe(false);
    expect(queue().takeReturnedDraft()).toEqual({ text: "needs approval first", attachments: [] });
    expect(queue().takeReturnedDraft()).toBeNull();
  });

  it("entries wait for their own conversation", async () => {
    const { send, calls } = controlledSend();
    useTimelineStore.getState().beginStream({ id: "r1" });
    await queue().sendOrQueue("for c1", [], send);
    useTimelineStore.getState().reset();
    useSessionStore.setState({ conversationId: "c2" });
    drain(send);
    expect(calls).toEqual([]);
    expect(queuedCount(queue().entries, "c2")).toBe(0);
    useSessionStore.setState({ conversationId: "c1" });
    drain(send);
    expect(calls).toEqual(["for c1"]);
  });

  it("a workspace change drops the queue with a notice giving the count", async () => {
    const { send } = controlledSend();
    useSessionStore.setState({ workspace: { path: "/w/a", name: "a" } });
    useTimelineStore.getState().beginStream({ id: "r1" });
    await queue().sendOrQueue("x", [], send);
    await queue().sendOrQueue("y", [], send);
    useSessionStore.getState().setWorkspace({ path: "/w/b", name: "b" });
    expect(queue().entries).toEqual([]);
    expect(notices()).toEqual(["2 queued messages dropped: the workspace changed."]);
  });

  it("a send that fails outright clears the gate and passes the failure on", async () => {
    const { send, settle } = controlledSend();
    const first = queue().sendOrQueue("one", [], send);
    settle[0]?.(new Error("offline"));
    await expect(first).rejects.toThrow("offline");
    expect(queue().gate).toBe(false);
  });
});
