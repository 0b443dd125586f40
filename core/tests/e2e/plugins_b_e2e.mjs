// Single instance, deep links and the vault, end to end. Run through run-e2e.sh (Xvfb, a private
// session bus). The first instance runs under WebDriver; later launches are the plain program.
import { execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, launchAgain, runScenario, screenshotScreen, waitFor, withApp } from "./scenario.mjs";

const LAUNCH_URL = "quorvantel://oauth/first?y=2";
const LATER_URL = "quorvantel://oauth/callback?x=1";
const MARKER_URL = "quorvantel://oauth/callback?marker=1";

/** The X window that has the keyboard focus, by title. */
function focusedWindowTitle() {
  try {
    return execFileSync("xdotool", ["getwindowfocus", "getwindowname"], { encoding: "utf8" }).trim();
  } catch (error) {
    return `xdotool failed: ${error.message}`;
  }
}

const mainWindows = () =>
  execFileSync("xdotool", ["search", "--name", "^Quorvantel$"], { encoding: "utf8" }).trim().split("\n").length;

// The legacy clean-up's path through the real plugin, with the real key derivation.
async function checkVault(session) {
  const vault = (command, args) => inPage(session, `window.__e2e.call('plugin:vault|${command}', ${JSON.stringify(args)})`);
  const file = join(process.env.XDG_DATA_HOME, "com.quorvantel.desktop", "vault.e2e");
  const steps = [
    await vault("initialize", { snapshotPath: "vault.e2e", password: "seed" }),
    await vault("create_client", { snapshotPath: "vault.e2e", client: "quorvantel-desktop-v1" }),
    await vault("remove_store_record", { snapshotPath: "vault.e2e", client: "quorvantel-desktop-v1", key: "refreshToken" }),
    await vault("save", { snapshotPath: "vault.e2e" }),
  ];
  check("a vault opens, takes a client, drops a record and saves", steps.every((step) => step.outcome === "resolved"), steps);
  const saved = readFileSync(file);
  check("the vault file is ours, sealed and owner-only",
    saved.subarray(0, 8).toString("latin1") === "QVVAULT\x01" && (statSync(file).mode & 0o777) === 0o600 && !saved.includes("quorvantel-desktop-v1"),
    { mode: (statSync(file).mode & 0o777).toString(8), head: saved.subarray(0, 8).toString("hex") });
  const reopened = await vault("initialize", { snapshotPath: "vault.e2e", password: "seed" });
  const loaded = await vault("load_client", { snapshotPath: "vault.e2e", client: "quorvantel-desktop-v1" });
  check("the saved vault opens again with its password and keeps its client", reopened.outcome === "resolved" && loaded.outcome === "resolved", { reopened, loaded });
  const wrong = await vault("initialize", { snapshotPath: "vault.e2e", password: "other" });
  check("a wrong password is refused", wrong.error === "vault.e2e: the vault could not be opened: wrong password, or the file was altered", wrong);
  const escape = await vault("initialize", { snapshotPath: "../escape", password: "seed" });
  check("a vault name with folders is refused", escape.outcome === "rejected" && escape.error.startsWith("invalid vault file name"), escape);
}

async function checkHandOver(session) {
  const mainHandle = await session.handle();
  const current = await inPage(session, "window.__e2e.call('plugin:deep-link|get_current')");
  check("get_current answers the URLs the app was launched with", JSON.stringify(current.value) === JSON.stringify([LAUNCH_URL]), current);
  await inPage(session, "(window.__urls = [], window.__QV_NATIVE__.listen('deep-link://new-url', (e) => window.__urls.push(e.payload)), true)");

  // A second window takes the focus; the hand-over must bring "main" back.
  const { handle } = await session.newWindow();
  await session.switchTo(handle);
  await session.navigate("app://localhost/mobile-preview");
  for (const command of ["plugin:deep-link|get_current", "plugin:vault|initialize"]) {
    const refused = await inPage(session, `window.__e2e.call('${command}', { snapshotPath: 'v', password: 'p' })`);
    check(`${command} is refused in window mobile-preview`, refused.error === `Command ${command} is not allowed in window "mobile-preview"`, refused);
  }
  const mainFocused = async () => (await inPage(session, "window.__e2e.call('plugin:window|is_focused', { label: 'main' })")).value;
  check("main loses the focus to the second window", (await waitFor(async () => (await mainFocused()) === false)) === true, focusedWindowTitle());

  const status = await launchAgain([LATER_URL]);
  check("a second launch with a deep link exits 0", status === 0, status);
  check("main is focused again after the hand-over", (await waitFor(mainFocused)) === true, focusedWindowTitle());
  check("the X focus is on window main", focusedWindowTitle() === "Quorvantel", focusedWindowTitle());
  check("the second launch opened no window", mainWindows() === 1, mainWindows());
  screenshotScreen("after-hand-over");

  const plain = await launchAgain(["--unknown-option", "/some/file"]);
  check("a second launch with other arguments exits 0 too", plain === 0, plain);

  // Launches are handed over in order, and their events reach the page in order: once the
  // marker's event is in, anything the launch without a link sent would be in before it.
  const marker = await launchAgain([MARKER_URL]);
  check("a third launch with a deep link exits 0", marker === 0, marker);
  await session.switchTo(mainHandle);
  await waitFor(() => inPage(session, `window.__urls.some((urls) => urls[0] === ${JSON.stringify(MARKER_URL)})`), 60000);
  const urls = await inPage(session, "window.__urls");
  check("a later deep link reaches the page as an event; a launch without one sends nothing",
    JSON.stringify(urls) === JSON.stringify([[LATER_URL], [MARKER_URL]]), urls);
  const after = await inPage(session, "window.__e2e.call('plugin:deep-link|get_current')");
  check("get_current still answers the launch URLs", JSON.stringify(after.value) === JSON.stringify([LAUNCH_URL]), after);
}

await runScenario("plugins-b", () =>
  withApp(
    async (session) => {
      await checkHandOver(session);
      await checkVault(session);
    },
    { args: ["--automation", "--automation-single-instance", LAUNCH_URL] },
  ),
);
