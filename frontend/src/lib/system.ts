// System facts and services the views use, through the core when the page runs in the shell.
import { invoke, isNative } from "./native";
import { openUrl } from "./native/opener";

/** The platform key of this build ("<os>-<arch>"); undefined outside the shell or on failure. */
export async function fetchPlatformKey(): Promise<string | undefined> {
  if (!isNative()) return undefined;
  try {
    const key = await invoke("system_target_triple");
    return typeof key === "string" && key !== "" ? key : undefined;
  } catch {
    // Without the target the caller uses its default.
    return undefined;
  }
}

/** Opens an address in the system browser; rejects when the shell cannot open it. */
export async function openExternal(url: string): Promise<void> {
  if (!isNative()) throw new Error("the system opener is available only in the desktop app");
  await openUrl(url);
}
