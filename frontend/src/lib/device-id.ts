// The installation's device id: "desktop-" and a random UUID, created once, kept in
// "prefs.json" across sign-outs and account changes, never rotated.
import { openPrefs } from "./prefs-file";

const DEVICE_ID_KEY = "deviceId";
let cached: string | undefined;

/** Answers the device id, creating and saving it on first use; a store-file failure rejects. */
export async function getOrCreateDeviceId(): Promise<string> {
  if (cached !== undefined) return cached;
  const prefs = await openPrefs();
  const stored = prefs.get(DEVICE_ID_KEY);
  if (typeof stored === "string" && stored !== "") {
    cached = stored;
    return stored;
  }
  const created = `desktop-${crypto.randomUUID()}`;
  prefs.set(DEVICE_ID_KEY, created);
  await prefs.save();
  cached = created;
  return created;
}

/** Forgets the cached id (tests only). */
export function forgetDeviceIdForTests(): void {
  cached = undefined;
}
