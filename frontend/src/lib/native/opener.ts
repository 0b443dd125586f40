// The page side of the shell's opener plugin.
//
// Native command called:
//   "plugin:opener|open_url" {url: "<address>"} -> null once the system has been asked to open
//       it; rejects with an error text (for example an address outside the opener's scope).
import { invoke } from "./core";

/** Opens an address in the system's browser (or the scheme's handler). */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}
