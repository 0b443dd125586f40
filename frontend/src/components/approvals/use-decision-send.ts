// One row's decision in flight: a second click is ignored while one is being sent, a sent
// decision keeps the row locked until the gateway's resolution removes it, and a failed send
// shows its text on the row (and on the connection's error line) and frees the buttons again.
import { useCallback, useRef, useState } from "react";
import type { OutboundMessage } from "@quorvantel/shared";
import { sendGatewayMessage } from "../../gateway/send";
import { useConnectionStore } from "../../stores/connection-store";

export type RowDecision = "approved" | "rejected";

export interface DecisionSend {
  /** The decision being sent or already sent, or null while the row is idle. */
  sending: RowDecision | null;
  error: string | null;
  send: (decision: RowDecision, message: OutboundMessage) => Promise<void>;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}

export function useDecisionSend(fallbackError: string): DecisionSend {
  const [sending, setSending] = useState<RowDecision | null>(null);
  const [error, setError] = useState<string | null>(null);
  const locked = useRef(false);
  const send = useCallback(
    async (decision: RowDecision, message: OutboundMessage) => {
      if (locked.current) return;
      locked.current = true;
      setSending(decision);
      setError(null);
      try {
        await sendGatewayMessage(message);
      } catch (failure) {
        const text = errorText(failure);
        const shown = text === "" ? fallbackError : text;
        setError(shown);
        useConnectionStore.getState().setError(shown);
        setSending(null);
        locked.current = false;
      }
    },
    [fallbackError],
  );
  return { sending, error, send };
}
