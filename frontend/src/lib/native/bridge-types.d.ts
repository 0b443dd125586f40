// The contract between the injected bridge (inject/bridge.ts) and the page's modules. A global
// declaration file, because the injected bridge is a classic script and cannot import.

/** An event as the page's listeners receive it. */
interface QvNativeEvent<T = unknown> {
  event: string;
  payload: T;
}

/** One entry of a delivery from native code: a channel message or an event. */
type QvDelivery = readonly [0, number, unknown] | readonly [1, string, unknown];

/** What the shell's injected bridge installs as `window.__QV_NATIVE__`. */
interface QvNativeBridge {
  /** The label of the window this page runs in ("main", "mobile-preview"). */
  readonly label: string;
  /** Calls a native command; rejects with the command's error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Registers a channel callback and answers its id. */
  registerCallback(callback: (message: unknown) => void): number;
  unregisterCallback(id: number): void;
  /** Adds an event listener; the returned function removes it. */
  listen(event: string, handler: (event: QvNativeEvent) => void): () => void;
  /** Called by the shell with queued channel messages and events, in order. */
  deliver(batch: readonly QvDelivery[]): void;
}

interface QvScriptMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface Window {
  __QV_NATIVE__?: QvNativeBridge;
  webkit?: { messageHandlers?: Record<string, QvScriptMessageHandler | undefined> };
}
