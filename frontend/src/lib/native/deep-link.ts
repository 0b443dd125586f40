import { invoke } from "./core";
import { listen, type UnlistenFn } from "./event";

/** The event that carries the deep-link URLs of a later launch of the app. */
const OPEN_URL_EVENT = "deep-link://new-url";

/** The deep-link URLs the app was launched with, in order; null when there were none. */
export function getCurrent(): Promise<string[] | null> {
  return invoke<string[] | null>("plugin:deep-link|get_current");
}

/**
 * Calls handler with the URLs of every later launch of the app (the system hands links of
 * the app's scheme to the running app this way); resolves with the remover once listening.
 */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(OPEN_URL_EVENT, (event) => handler(event.payload));
}
