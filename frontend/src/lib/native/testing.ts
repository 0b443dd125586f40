// The test double of the native bridge, for Vitest and browser tests: commands answer from
// handlers the test gives, events and channel messages are delivered as the shell would
// deliver them (JSON round trip, in order), and every call is recorded.
import { setNativeBridgeForTests } from "./transport";

export type CommandHandler = (args: Record<string, unknown>, label: string) => unknown;

export interface NativeDouble {
  readonly bridge: QvNativeBridge;
  /** Every call made through the double, in order, with its arguments as JSON would carry them. */
  readonly calls: { cmd: string; args: Record<string, unknown> }[];
  /** Answers a command; a thrown error or rejected promise rejects the call with its text. */
  handle(cmd: string, handler: CommandHandler): void;
  /** Emits an event to the page as native code would. */
  emitEvent(event: string, payload?: unknown): void;
  /** Writes a message into a channel the page passed as an argument ("__CHANNEL__:<id>"). */
  sendToChannel(channelArg: unknown, message: unknown): void;
}

function channelId(arg: unknown): number {
  const match = typeof arg === "string" ? /^__CHANNEL__:(\d+)$/.exec(arg) : null;
  if (match === null) {
    throw new Error(`not a channel argument: ${String(arg)}`);
  }
  return Number(match[1]);
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createNativeDouble(options: { label?: string } = {}): NativeDouble {
  const handlers = new Map<string, CommandHandler>();
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners = new Map<string, Set<(event: QvNativeEvent) => void>>();
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const label = options.label ?? "main";
  let nextId = 1;

  const deliver = (batch: readonly QvDelivery[]) => {
    for (const [kind, target, payload] of batch) {
      if (kind === 0) {
        callbacks.get(target)?.(payload);
      } else {
        for (const listener of [...(listeners.get(target) ?? [])]) {
          listener({ event: target, payload });
        }
      }
    }
  };
  const roundTrip = (value: unknown): unknown =>
    value === undefined ? null : JSON.parse(JSON.stringify(value));

  handlers.set("plugin:event|emit", (args) => {
    deliver([[1, String(args.event), args.payload ?? null]]);
    return null;
  });

  const bridge: QvNativeBridge = {
    label,
    async invoke(cmd, args = {}) {
      const sent = roundTrip(args) as Record<string, unknown>;
      calls.push({ cmd, args: sent });
      const handler = handlers.get(cmd);
      if (handler === undefined) {
        // Like the real bridge, a rejection carries the native error text itself.
        // eslint-disable-next-line @typescript-eslint/only-throw-error
        throw `Command ${cmd} not found`;
      }
      try {
        return roundTrip(await handler(sent, label));
      } catch (error) {
        // eslint-disable-next-line @typescript-eslint/only-throw-error
        throw errorText(error);
      }
    },
    registerCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
    deliver,
  };

  return {
    bridge,
    calls,
    handle: (cmd, handler) => handlers.set(cmd, handler),
    emitEvent: (event, payload) => deliver([[1, event, roundTrip(payload)]]),
    sendToChannel: (arg, message) => deliver([[0, channelId(arg), roundTrip(message)]]),
  };
}

/** A frame the page sent to the gateway: its type and data, and any fields beside them. */
export interface SentFrame {
  type: string;
  data: Record<string, unknown>;
  [field: string]: unknown;
}

/** What the page sent through ws_send, parsed, in order. */
export function sentFrames(double: NativeDouble): SentFrame[] {
  return double.calls
    .filter((call) => call.cmd === "ws_send")
    .map((call) => JSON.parse(call.args.json as string) as SentFrame);
}

/** Installs a double (a fresh one by default) as the page's bridge. */
export function installNativeDouble(double: NativeDouble = createNativeDouble()): NativeDouble {
  setNativeBridgeForTests(double.bridge);
  return double;
}

export function uninstallNativeDouble(): void {
  setNativeBridgeForTests(undefined);
}
