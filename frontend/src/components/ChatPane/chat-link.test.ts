import { describe, expect, it } from "vitest";
import { deriveLink, type LinkInput } from "../../lib/agent-state";
import { inputPlaceholder, linkBanner } from "./chat-link";

const link = (input: Partial<LinkInput>) =>
  deriveLink({ status: "connected", runtimeState: "ready", runtimeSessionId: "s1", ...input });

describe("link state -> banner and placeholder", () => {
  it.each([
    [{ status: "disconnected" }, "Desktop offline", "error", "Not connected to the gateway."],
    [{ status: "connecting" }, "Connecting to gateway", "waiting", "Opening a secure"],
    [{ status: "reconnecting" }, "Reconnecting", "waiting", "Desktop lost the gateway link"],
    [{ runtimeState: "awaiting_handshake" }, "Negotiating workspace runtime", "waiting", "handing"],
    [{ runtimeSessionId: null }, "Negotiating workspace runtime", "waiting", "not confirmed"],
  ] as const)("%o -> %o", (input, title, tone, detail) => {
    const banner = linkBanner(link(input));
    expect(banner).toMatchObject({ title, tone });
    expect(banner?.detail).toContain(detail);
    expect(inputPlaceholder({ ready: false, streaming: false, queued: 0, banner })).toBe(
      `${title} — input disabled until runtime is ready`,
    );
  });

  it("shows no banner when ready", () => {
    expect(linkBanner(link({}))).toBeNull();
  });

  it.each([
    [{ ready: true, streaming: false, queued: 0 }, "Ask Quorvantel Desktop…"],
    [
      { ready: true, streaming: true, queued: 0 },
      "Agent is running — write to queue the next message…",
    ],
    [{ ready: true, streaming: true, queued: 2 }, "2 queued — write another message…"],
    [{ ready: false, streaming: false, queued: 0 }, "Waiting for desktop runtime session…"],
  ])("placeholder %o -> %o", (state, expected) => {
    expect(inputPlaceholder({ ...state, banner: null })).toBe(expected);
  });
});
