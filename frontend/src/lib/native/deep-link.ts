// The page side of the shell's "deep-link" plugin: links of the app's scheme ("quorvantel:").
//
// Native command called:
//   "plugin:deep-link|get_current" {} -> the list of deep-link URLs the app was launched with,
//       in order, or null when there were none.
// Event listened to:
//   "deep-link://new-url" -> payload: the list of URLs of a later launch, which handed them
//       over to the running app.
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
