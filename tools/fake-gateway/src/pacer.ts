// Frames a scripted agent sends one pause apart, so a person can watch its work move; a frame
// for a desktop that went away meanwhile is dropped.
import type { GatewayFrame } from "@quorvantel/shared";
import { ConnectionError } from "./connections.js";
import type { FakeGateway } from "./gateway.js";

export class Pacer {
  readonly #gateway: FakeGateway;
  readonly #delayMs: number;
  readonly #timers = new Set<ReturnType<typeof setTimeout>>();

  constructor(gateway: FakeGateway, delayMs: number) {
    this.#gateway = gateway;
    this.#delayMs = delayMs;
  }

  /** Builds and sends each frame one pause after the one before (all at once without a pause). */
  send(connection: number, frames: (() => GatewayFrame)[]): void {
    frames.forEach((frame, index) => {
      const send = () => this.#gateway.send(frame(), { connection });
      if (this.#delayMs === 0) {
        send();
        return;
      }
      const timer = setTimeout(
        () => {
          this.#timers.delete(timer);
          try {
            send();
          } catch (error) {
            if (!(error instanceof ConnectionError)) throw error;
          }
        },
        this.#delayMs * (index + 1),
      );
      this.#timers.add(timer);
    });
  }

  stop(): void {
    for (const timer of this.#timers) clearTimeout(timer);
    this.#timers.clear();
  }
}
