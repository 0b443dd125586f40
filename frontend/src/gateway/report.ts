// Errors the gateway reports about a request of this runtime: shown on the session's error
// line and as a notice.
import { useConnectionStore } from "../stores/connection-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import { showSystemNotice } from "./system-notices";

/** The frame's own `error`, else the record's, else the fallback. */
export function frameErrorText(
  frame: GatewayRecord,
  record: GatewayRecord,
  fallback: string,
): string {
  return readOptionalString(frame, "error") ?? readOptionalString(record, "error") ?? fallback;
}

export function reportGatewayError(text: string): void {
  useConnectionStore.getState().setError(text);
  showSystemNotice({ variant: "error", text });
}
