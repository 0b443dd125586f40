// Turbo mode as the gateway reports it: its state after every hello, configuration changes, and
// the operations it approved or blocked on its own. The desktop only mirrors these.
import type { GatewayFrame } from "@quorvantel/shared";
import { ConnectionError } from "./connections.js";
import type { FakeGateway } from "./gateway.js";
import type { JsonObject } from "./json.js";

export interface TurboMode {
  enabled: boolean;
  config: JsonObject;
  /** Changes the configuration and tells every open connection. */
  update(config: JsonObject, enabled?: boolean): void;
  autoApproved(operation: unknown): void;
  blocked(reason: string, operation?: unknown): void;
  /** Stops the status report after each hello. */
  uninstall(): void;
}

const statusFrame = (turbo: TurboMode): GatewayFrame => ({
  type: "turbo_mode.status",
  data: { enabled: turbo.enabled, config: turbo.config },
});

/** Reports turbo mode's status on every new session; the methods send the other reports. */
export function installTurboMode(
  gateway: FakeGateway,
  initial: { enabled: boolean; config?: JsonObject },
): TurboMode {
  const turbo: TurboMode = {
    enabled: initial.enabled,
    config: { enabled: initial.enabled, ...initial.config },
    update: (config, enabled) => {
      turbo.config = config;
      if (enabled !== undefined) turbo.enabled = enabled;
      const data = enabled === undefined ? { config } : { config, enabled };
      gateway.send({ type: "turbo_mode.config_updated", data });
    },
    autoApproved: (operation) =>
      void gateway.send({ type: "turbo_mode.auto_approved", data: { operation } }),
    blocked: (reason, operation) =>
      void gateway.send({ type: "turbo_mode.blocked", data: { reason, operation } }),
    uninstall: () => stop(),
  };
  const stop = gateway.onFrame(({ connection, frame }) => {
    if (frame?.type !== "hello") return;
    try {
      gateway.send(statusFrame(turbo), { connection });
    } catch (error) {
      // A refused hello has closed its connection already.
      if (!(error instanceof ConnectionError)) throw error;
    }
  });
  return turbo;
}
