// The session-level messages the dispatcher handles itself: the handshake, the gateway's
// rejection of this runtime, and the account's language preference.
import { activateLocale } from "../i18n/catalog";
import { resolveLocale } from "../i18n/locale";
import { resetWorkspaceScopedDesktopState } from "../stores/runtime-reset";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { handleHelloAck } from "./hello-ack";
import { resetWsResumeState } from "./resume-state";
import { wsDisconnect } from "./ws-commands";

const REJECTED = "Gateway rejected the desktop runtime connection.";

/**
 * "error" and "auth.error" end the runtime session: its state and resume data are dropped. On
 * "auth.error" the core's client is stopped too, or it would present the refused token again.
 */
function handleSessionRejection({ type, record, frame }: RoutedMessage): void {
  const text =
    readOptionalString(frame, "message") ?? readOptionalString(record, "message") ?? REJECTED;
  resetWorkspaceScopedDesktopState();
  resetWsResumeState();
  useSessionStore.getState().clearRuntimeState();
  const connection = useConnectionStore.getState();
  connection.setStatus("disconnected");
  connection.setRuntimeState("idle");
  connection.setError(text);
  // The rejection is on the error line already; a failed disconnect adds nothing to it.
  if (type === "auth.error") wsDisconnect().catch(() => undefined);
}

function handlePreferencesUpdate({ record }: RoutedMessage): void {
  const language = readOptionalString(record, "language");
  if (language === null) return;
  // Not awaited: a catalogue that fails to load keeps the current language.
  void activateLocale(resolveLocale({ userLanguage: language, osLocale: null }));
}

export function handleSessionMessage(
  message: RoutedMessage,
  replay: (frame: GatewayRecord) => void,
): void {
  switch (message.type) {
    case "hello_ack":
      handleHelloAck(message.frame, replay);
      return;
    case "error":
    case "auth.error":
      handleSessionRejection(message);
      return;
    case "user.preferences.update":
      handlePreferencesUpdate(message);
      return;
  }
}
