// What the chat view says about the agent's link: the banner over the input, the input's
// placeholder, and the toasts.
import type { LinkState } from "../../lib/agent-state";

export type ToastTone = "error" | "waiting";

export interface LinkBanner {
  title: string;
  detail: string;
  tone: ToastTone;
}

const BANNER_TITLES = {
  connecting: "Connecting to gateway",
  reconnecting: "Reconnecting",
  "handshake-pending": "Negotiating workspace runtime",
  offline: "Desktop offline",
} as const;

export function linkBanner(link: LinkState): LinkBanner | null {
  if (link.kind === "ready") return null;
  return {
    title: BANNER_TITLES[link.kind],
    detail: link.detail,
    tone: link.kind === "offline" ? "error" : "waiting",
  };
}

export interface PlaceholderInput {
  ready: boolean;
  streaming: boolean;
  queued: number;
  banner: LinkBanner | null;
}

export function inputPlaceholder({ ready, streaming, queued, banner }: PlaceholderInput): string {
  if (!ready) {
    return banner === null
      ? "Waiting for desktop runtime session…"
      : `${banner.title} — input disabled until runtime is ready`;
  }
  if (!streaming) return "Ask Quorvantel Desktop…";
  return queued > 0
    ? `${queued} queued — write another message…`
    : "Agent is running — write to queue the next message…";
}
