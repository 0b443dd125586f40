import { nativeBridge } from "./transport";

/** Arguments of a native command: one object of camelCase keys. */
export type InvokeArgs = Record<string, unknown>;

/**
 * Calls a native command by name. Resolves with its JSON answer; rejects with its error text
 * (a string), e.g. "Command foo not found".
 */
export function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  return nativeBridge().invoke(cmd, args) as Promise<T>;
}

/**
 * A one-way channel from native code to the page. Pass it as a command argument; the command
 * writes JSON messages into it from any thread and they arrive here in the order written.
 */
export class Channel<T = unknown> {
  readonly id: number;
  #onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.#onmessage = onmessage;
    this.id = nativeBridge().registerCallback((message) => this.#onmessage(message as T));
  }

  set onmessage(handler: (message: T) => void) {
    this.#onmessage = handler;
  }

  get onmessage(): (message: T) => void {
    return this.#onmessage;
  }

  /** Stops delivery; messages written afterwards are dropped. */
  close(): void {
    nativeBridge().unregisterCallback(this.id);
  }

  /** How a channel travels inside command arguments. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}
