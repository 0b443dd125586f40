// The background estimate: while the user types, the gateway is asked what the next turn will
// likely cost, 1.5 s after the last edit. Drafts leave only while the conductor and background
// estimation are both on.
import { useCallback, useEffect, useRef } from "react";
import { sendGatewayMessage } from "../gateway/send";
import { buildPreflightRequest } from "../lib/outgoing-messages";
import { useConductorStore } from "../stores/conductor-store";

export const ESTIMATE_DELAY_MS = 1500;
export const MIN_ESTIMATE_CHARS = 5;

/**
 * Answers the input bar's `onPromptChange`. Every call restarts the one pending timer; a new
 * conversation, switching the conductor or background estimation off, and unmounting cancel
 * it, so no request leaves for a stale conversation or a feature turned off.
 */
export function useConductorPreflight(conversationId: string): (prompt: string) => void {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const enabled = useConductorStore((state) => state.enabled);
  const background = useConductorStore((state) => state.backgroundEstimation);
  const active = enabled && background;

  const cancel = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  useEffect(() => cancel, [conversationId, active, cancel]);

  return useCallback(
    (prompt: string) => {
      cancel();
      const { enabled: on, backgroundEstimation } = useConductorStore.getState();
      if (!on || !backgroundEstimation || prompt.trim().length < MIN_ESTIMATE_CHARS) return;
      timer.current = setTimeout(() => {
        timer.current = null;
        // An estimate is advice: without it the turn is sent as usual.
        sendGatewayMessage(buildPreflightRequest(conversationId, prompt)).catch(() => undefined);
      }, ESTIMATE_DELAY_MS);
    },
    [conversationId, cancel],
  );
}
