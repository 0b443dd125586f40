// Asks the gateway for the conductor's savings summary while the conductor is on: on mount and
// whenever it is switched on, the window changes or the gateway session becomes ready (a
// request made before that could not be sent, and the card would stay empty). No polling; the
// latest answer wins.
import { useEffect } from "react";
import { sendGatewayMessage } from "../gateway/send";
import { buildSavingsRequest } from "../lib/outgoing-messages";
import { useConductorStore } from "../stores/conductor-store";
import { useConnectionStore } from "../stores/connection-store";

export function useConductorSavings(windowDays: 7 | 30): void {
  const enabled = useConductorStore((state) => state.enabled);
  const ready = useConnectionStore((state) => state.runtimeState === "ready");
  useEffect(() => {
    if (!enabled || !ready) return;
    useConductorStore.getState().setSavingsLoading(true);
    sendGatewayMessage(buildSavingsRequest(windowDays)).catch(() =>
      useConductorStore.getState().setSavingsLoading(false),
    );
  }, [enabled, ready, windowDays]);
}
