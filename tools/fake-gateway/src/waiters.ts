/** A wait that ended without the value it waited for. */
export class WaitTimeout extends Error {}

interface Waiter<T> {
  accepts: (value: T) => boolean;
  resolve: (value: T) => void;
  reject: (error: Error) => void;
}

/** Promises that settle on the first later value a test accepts, or fail after a time-out. */
export class Waiters<T> {
  readonly #pending = new Set<Waiter<T>>();

  wait(accepts: (value: T) => boolean, timeoutMs: number, what: string): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#pending.delete(waiter);
        reject(new WaitTimeout(`timed out after ${String(timeoutMs)} ms waiting for ${what}`));
      }, timeoutMs);
      const waiter: Waiter<T> = {
        accepts,
        resolve: (value) => {
          clearTimeout(timer);
          resolve(value);
        },
        reject: (error) => {
          clearTimeout(timer);
          reject(error);
        },
      };
      this.#pending.add(waiter);
    });
  }

  notify(value: T): void {
    for (const waiter of this.#pending) {
      if (waiter.accepts(value)) {
        this.#pending.delete(waiter);
        waiter.resolve(value);
      }
    }
  }

  rejectAll(error: Error): void {
    for (const waiter of this.#pending) waiter.reject(error);
    this.#pending.clear();
  }
}
