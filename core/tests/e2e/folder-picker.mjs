// The real GTK folder picker, driven as a user would with xdotool: the folder to pick is among
// the user's bookmarks, where the picker's side bar lists it.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { waitFor } from "./scenario.mjs";

function xdotool(...args) {
  try {
    return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
  } catch {
    return ""; // xdotool exits 1 when nothing matches
  }
}

/** Makes folder the first of the user's GTK bookmarks (XDG_CONFIG_HOME/gtk-3.0/bookmarks). */
export function bookmarkFolder(folder) {
  const gtkConfig = join(process.env.XDG_CONFIG_HOME, "gtk-3.0");
  mkdirSync(gtkConfig, { recursive: true });
  writeFileSync(join(gtkConfig, "bookmarks"), `${pathToFileURL(folder)}\n`);
}

/** The app's visible window other than its main one: the picker, once it is on screen. */
export function pickerWindow() {
  const main = xdotool("search", "--onlyvisible", "--name", "^Quorvantel$").split("\n")[0];
  const pid = main === "" ? "" : xdotool("getwindowpid", main);
  if (pid === "") return null;
  return xdotool("search", "--onlyvisible", "--pid", pid).split("\n").find((id) => id !== "" && id !== main) ?? null;
}

// Alt+1 goes to the first bookmark, Alt+O ("_Open") takes the folder shown. The keys go to the
// focused window, so the picker is focused first (there is no window manager to do it). Typing
// the path instead races with the location field's completion. The picker moves to the bookmark
// on its own time: an Alt+O that comes first meets a disabled Open button and does nothing, so
// the keys are sent again while the picker stays open.
export async function pickBookmarkedFolder(window) {
  for (let attempt = 0; attempt < 5; ++attempt) {
    xdotool("windowfocus", "--sync", window);
    xdotool("key", "alt+1");
    xdotool("key", "alt+o");
    if (await waitFor(() => pickerWindow() === null, 3000)) return true;
  }
  return false;
}
