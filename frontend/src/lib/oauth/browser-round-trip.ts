// A trip through the system browser that ends in a deep link back to the app: one timer and
// one deep-link subscription, both released however the trip ends.
import { deepLink, openUrl, type UnlistenFn } from "../native";

export interface RoundTrip<T> {
  /** The address opened in the system browser. */
  url: string;
  /** The callback this trip waits for among the delivered URLs, or undefined. */
  match: (url: string) => T | undefined;
  timeoutMs: number;
  timeoutError: () => Error;
  /** The failure when the deep-link subscription could not be registered. */
  listenerError: (cause: unknown) => Error;
  /** The failure when the browser could not be opened. */
  openError: (cause: unknown) => Error;
}

/** A link of the app's scheme ("quorvantel:"), or undefined for any other text. */
export function parseAppLink(text: string): URL | undefined {
  try {
    const url = new URL(text);
    return url.protocol === "quorvantel:" ? url : undefined;
  } catch {
    // Not an address: not our deep link.
    return undefined;
  }
}

/** The cause's own text, or undefined when it has none. */
export function causeText(cause: unknown): string | undefined {
  const text = cause instanceof Error ? cause.message : typeof cause === "string" ? cause : "";
  return text === "" ? undefined : text;
}

/** "<prefix>: <cause>", or the fallback when the cause has no text. */
export function withCause(prefix: string, cause: unknown, fallback = prefix): string {
  const text = causeText(cause);
  return text === undefined ? fallback : `${prefix}: ${text}`;
}

/** Opens the address and resolves with the first matching callback. */
export async function browserRoundTrip<T>(trip: RoundTrip<T>): Promise<T> {
  let settle!: { resolve: (value: T) => void; reject: (error: Error) => void };
  const outcome = new Promise<T>((resolve, reject) => {
    settle = { resolve, reject };
  });
  // Marked handled: a time-out before the browser opened is only read after the open.
  outcome.catch(() => undefined);
  const timer = setTimeout(() => settle.reject(trip.timeoutError()), trip.timeoutMs);
  let unlisten: UnlistenFn | undefined;
  let listenerFailure: unknown;
  let listenerFailed = false;
  try {
    unlisten = await deepLink.onOpenUrl((urls) => {
      for (const url of urls) {
        const found = trip.match(url);
        if (found !== undefined) {
          settle.resolve(found);
          return;
        }
      }
    });
  } catch (error) {
    listenerFailed = true;
    listenerFailure = error;
  }
  const release = () => {
    clearTimeout(timer);
    unlisten?.();
  };
  try {
    await openUrl(trip.url);
  } catch (error) {
    release();
    throw trip.openError(error);
  }
  if (listenerFailed) settle.reject(trip.listenerError(listenerFailure));
  try {
    return await outcome;
  } finally {
    release();
  }
}
