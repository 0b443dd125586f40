import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installStoreDouble } from "../lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { useSessionStore } from "../stores/session-store";
import { useTimelineStore } from "../stores/timeline-store";
import type { SendMessage } from "./use-send-message";
import { editAndResend } from "./use-resend-actions";

const timelineIds = () => useTimelineStore.getState().timeline.map((item) => item.id);
const messageIds = () => useSessionStore.getState().messages.map((message) => message.id);

/** A conversation of two exchanges: u1 a1 u2 a2. */
function seed(): void {
  const session = useSessionStore.getState();
  const timeline = useTimelineStore.getState();
  for (const [id, role] of [
    ["u1", "user"],
    ["a1", "assistant"],
    ["u2", "user"],
    ["a2", "assistant"],
  ] as const) {
    session.appendMessage({ id, role, content: `text ${id}`, ts: 1 });
    if (role === "user") timeline.appendUserText({ id, content: `text ${id}`, ts: 1 });
    else timeline.appendAssistantText({ id, content: `text ${id}`, ts: 1 });
  }
}

/** A send that records the new turn as the real one does, then ends as told. */
function sendThat(end: "sent" | "refused" | "fails", recordTurn = true): SendMessage {
  return (text) => {
    if (recordTurn) {
      useSessionStore.getState().appendMessage({ id: "new", role: "user", content: text, ts: 2 });
      useTimelineStore.getState().appendUserText({ id: "new", content: text, ts: 2 });
    }
    if (end === "fails") {
      useTimelineStore.getState().appendSystemNotice({ id: "err", variant: "error", text: "lost" });
      return Promise.reject(new Error("socket closed"));
    }
    return Promise.resolve(end);
  };
}

beforeEach(() => {
  installStoreDouble(installNativeDouble(), {});
  useSessionStore.getState().reset();
  useTimelineStore.getState().reset();
  useSessionStore.setState({ conversationId: "c1" });
  seed();
});
afterEach(uninstallNativeDouble);

describe("edit and resend", () => {
  it("cuts the conversation at the message and sends the new text", async () => {
    await expect(editAndResend(sendThat("sent"), "u2", "better")).resolves.toBe("sent");
    expect(timelineIds()).toEqual(["u1", "a1", "new"]);
    expect(messageIds()).toEqual(["u1", "a1", "new"]);
  });

  it("puts the cut messages back when the send fails, keeping the error notice", async () => {
    await expect(editAndResend(sendThat("fails"), "u2", "better")).rejects.toThrow("socket closed");
    expect(timelineIds()).toEqual(["u1", "a1", "u2", "a2", "err"]);
    expect(messageIds()).toEqual(["u1", "a1", "u2", "a2"]);
  });

  it.each([
    ["after recording the turn", true],
    ["before recording anything", false],
  ])("puts the cut messages back when the send is refused %s", async (_name, records) => {
    await expect(editAndResend(sendThat("refused", records), "u1", "again")).resolves.toBe(
      "refused",
    );
    expect(timelineIds()).toEqual(["u1", "a1", "u2", "a2"]);
    expect(messageIds()).toEqual(["u1", "a1", "u2", "a2"]);
  });

  it("does nothing for an id that is no user message", async () => {
    let sent = false;
    const send: SendMessage = () => {
      sent = true;
      return Promise.resolve("sent");
    };
    await expect(editAndResend(send, "a1", "x")).resolves.toBe("missing");
    await expect(editAndResend(send, "nobody", "x")).resolves.toBe("missing");
    expect(sent).toBe(false);
    expect(messageIds()).toEqual(["u1", "a1", "u2", "a2"]);
  });
});
