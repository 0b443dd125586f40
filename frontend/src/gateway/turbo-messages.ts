// The gateway's turbo-mode messages: its state and configuration, and what it approved or
// blocked on its own.
import { isObject } from "../lib/json";
import { useTurboStore, type TurboModeConfig } from "../stores/turbo-store";
import { readOptionalString } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { frameErrorText, reportGatewayError } from "./report";
import { showSystemNotice } from "./system-notices";

function configOf(value: unknown): TurboModeConfig | null {
  return isObject(value) ? value : null;
}

/** A short description of an operation: "tool path", "tool command", or whichever is known. */
export function operationSummary(operation: unknown): string | null {
  if (typeof operation === "string") return operation === "" ? null : operation;
  if (!isObject(operation)) return null;
  const tool = readOptionalString(operation, "toolName") ?? readOptionalString(operation, "tool");
  const path = readOptionalString(operation, "path") ?? readOptionalString(operation, "file");
  const command = readOptionalString(operation, "command");
  if (tool !== null && path !== null) return `${tool} ${path}`;
  if (tool !== null && command !== null) return `${tool} ${command}`;
  return tool ?? path ?? command;
}

export function handleTurboModeMessage({ type, record, frame }: RoutedMessage): void {
  const turbo = useTurboStore.getState();
  switch (type) {
    case "turbo_mode.status":
      turbo.hydrate(record.enabled === true, configOf(record.config));
      return;
    case "turbo_mode.config_updated":
      turbo.applyConfig(
        configOf(record.config),
        typeof record.enabled === "boolean" ? record.enabled : undefined,
      );
      return;
    case "turbo_mode.auto_approved": {
      const summary = operationSummary(record.operation);
      turbo.noteAutoApproved(summary ?? undefined);
      const text =
        summary === null ? "Turbo auto-approved an operation." : `Turbo auto-approved: ${summary}`;
      showSystemNotice({ variant: "info", text });
      return;
    }
    case "turbo_mode.blocked": {
      const reason = readOptionalString(record, "reason") ?? operationSummary(record.operation);
      turbo.noteBlocked(reason ?? undefined);
      const text =
        reason === null ? "Turbo blocked an unsafe operation." : `Turbo blocked: ${reason}`;
      showSystemNotice({ variant: "info", text });
      return;
    }
    case "turbo_mode_error":
      reportGatewayError(frameErrorText(frame, record, "Turbo mode request failed."));
      return;
  }
}
