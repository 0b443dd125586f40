// Asks the gateway for the conductor's savings summary while the conductor is on: on mount and
// whenever it is switched on or the window changes. No polling; the latest answer wins.
import { useEffect } from "react";
import { sendGatewayMessage } from "../gateway/send";
import { buildSavingsRequest } from "../lib/outgoing-messages";
import { useConductorStore } from "../stores/conductor-store";

export function useConductorSavings(windowDays: 7 | 30): void {
  const enabled = useConductorStore((state) => state.enabled);
  useEffect(() => {
    if (!enabled) return;
    const store = useConductorStore.getState();
    store.setSavingsLoading(true);
    sendGatewayMessage(buildSavingsRequest(windowDays)).catch(() =>
      useConductorStore.getState().setSavingsLoading(false),
    );
  }, [enabled, windowDays]);
}
