import type { GatewayMessage } from "../lib/outgoing-messages";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { announceActiveConversation, forgetActiveConversation } from "./active-conversation";

describe("announceActiveConversation", () => {
  const sent: GatewayMessage[] = [];
  const send = vi.fn((message: GatewayMessage) => {
    sent.push(message);
    return Promise.resolve();
  });
  const conversations = () => sent.map((message) => message.data.conversationId);

  beforeEach(() => {
    forgetActiveConversation();
    sent.length = 0;
  });

  it("says each change once, and again after switching back or forgetting", async () => {
    await announceActiveConversation("c-1", "s-1", "desktop:/w", send);
    await announceActiveConversation("c-1", "s-1", "desktop:/w", send);
    await announceActiveConversation("c-2", "s-1", "desktop:/w", send);
    await announceActiveConversation("c-1", "s-1", "desktop:/w", send);
    // A new runtime session or workspace is a change too.
    await announceActiveConversation("c-1", "s-2", "desktop:/w", send);
    await announceActiveConversation("c-1", "s-2", null, send);
    forgetActiveConversation();
    await announceActiveConversation("c-1", "s-2", null, send);
    expect(conversations()).toEqual(["c-1", "c-2", "c-1", "c-1", "c-1", "c-1"]);
    expect(sent.at(-1)?.data).not.toHaveProperty("workspaceId");
  });

  it("forgets a failed announcement, so the next call sends it", async () => {
    const failing = () => Promise.reject(new Error("not connected"));
    await expect(announceActiveConversation("c-1", "s-1", null, failing)).rejects.toThrow(
      "not connected",
    );
    await announceActiveConversation("c-1", "s-1", null, send);
    expect(conversations()).toEqual(["c-1"]);
  });
});
