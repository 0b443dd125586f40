// "prefs.json": the one key-value store file shared by the session store, the device id, the
// token store and the UI store. Every module writes the whole value of its own keys.
import { openStore, type StoreFile } from "./native/store";

export const PREFS_FILE = "prefs.json";

export function openPrefs(): Promise<StoreFile> {
  return openStore(PREFS_FILE);
}
