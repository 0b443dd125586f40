// End-to-end checks of the logging, dialog, notification, store and opener plugins. Run through
// run-e2e.sh (Xvfb, a private session bus, a stand-in xdg-open on PATH).
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, readlinkSync, statSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, options, runScenario, screenshotScreen, sleep, waitFor, withApp } from "./scenario.mjs";

const APP = "app://localhost/";
const SCRATCH = process.env.QV_E2E_SCRATCH;
const STORE_DIR = join(SCRATCH, "config", "com.quorvantel.desktop");
const LOG_DIR = join(SCRATCH, "data", "com.quorvantel.desktop", "logs");
const OPENED = join(SCRATCH, "bin", "opened.txt");
const NOTIFIED = join(SCRATCH, "notified.jsonl");
const LINE = /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]]+\]\[(TRACE|DEBUG|INFO|WARN|ERROR)\] /;
const call = (session, cmd, args = {}) =>
  inPage(session, "window.__e2e.call(args[0], args[1])", cmd, args);
const readLines = (file) => (existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : []);

// The app is the driver's child; kill -9 needs its own process id.
function appPid(driverPid) {
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === driverPid && readlinkSync(`/proc/${entry}/exe`) === options.app) return Number(entry);
    } catch {
      // the process ended meanwhile
    }
  }
  return undefined;
}

function key(name) {
  execFileSync("xdotool", ["key", name]);
}

function visibleWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", ".*"], { encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

// Starts what opens a native dialog and waits until a new window is on screen.
async function withDialog(session, start) {
  const before = new Set(visibleWindows());
  await inPage(session, start);
  const opened = await waitFor(() => visibleWindows().some((id) => !before.has(id)), 8000);
  await sleep(300); // let it paint
  return opened;
}

async function checkStoreAndOpener(session) {
  const saved = await call(session, "plugin:store|save", { path: "e2e.json", contents: { deviceId: "desktop-e2e", n: 1 } });
  check("a store file is saved from window main", saved.outcome === "resolved" && saved.value === null, saved);
  const escape = await call(session, "plugin:store|load", { path: "../escape.json" });
  check("a store name outside the folder is refused", escape.outcome === "rejected" && escape.error.includes("invalid store file name"), escape);
  const file = await call(session, "plugin:opener|open_url", { url: "file:///etc/passwd" });
  check("the opener refuses a file: URL", file.error === "Not allowed to open url file:///etc/passwd", file);
  const https = await call(session, "plugin:opener|open_url", { url: "https://quorvantel.example/download?v=1" });
  check("the opener accepts an https URL", https.outcome === "resolved", https);
  const opened = await waitFor(() => readLines(OPENED).includes("https://quorvantel.example/download?v=1"));
  check("the https URL reaches the system's opener", opened, readLines(OPENED));
  await inPage(session, `(() => {
    const link = (href, target) => { const a = document.createElement("a"); a.href = href; a.target = target; a.textContent = href; document.body.append(a); return a; };
    link("https://quorvantel.example/blank", "_blank").click();
    link("https://quorvantel.example/ctrl", "").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ctrlKey: true }));
    link("https://quorvantel.example/alt", "_blank").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, altKey: true }));
    link("file:///etc/hosts", "_blank").click();
    return true; })()`);
  const clicked = await waitFor(() => readLines(OPENED).length >= 3, 2000);
  const lines = readLines(OPENED);
  check("a _blank link and a Ctrl-click go to the system opener, an Alt-click and a file link do not",
    clicked && lines.includes("https://quorvantel.example/blank") && lines.includes("https://quorvantel.example/ctrl") &&
      !lines.some((line) => line.includes("/alt") || line.startsWith("file:")), lines);
}

async function checkNotification(session) {
  const shown = await inPage(session, `new Promise((resolve) => {
    const n = new Notification("Build finished", { body: "All 12 checks passed" });
    n.onshow = () => resolve({ shown: true, permission: Notification.permission });
    n.onerror = () => resolve({ shown: false });
    setTimeout(() => resolve({ shown: "timeout" }), 5000); })`);
  check("the page's Notification shows through the plugin", shown.shown === true && shown.permission === "granted", shown);
  const record = readLines(NOTIFIED).map((line) => JSON.parse(line));
  check("the desktop service receives the notification", record.some((n) => n.summary === "Build finished" && n.body === "All 12 checks passed"), record);
}

async function checkLogRotation(session) {
  const logFile = join(LOG_DIR, "Quorvantel Desktop.log");
  const rotated = join(LOG_DIR, "Quorvantel Desktop.1.log");
  const logged = await inPage(session, `(async () => {
    for (let i = 0; i < 600; i++) {
      await window.__QV_NATIVE__.invoke("plugin:log|log", { level: 3, message: "e2e record " + i + " " + "x".repeat(80), location: "e2e" });
    }
    return true; })()`);
  check("the page logs through the plugin", logged === true, logged);
  const sizes = [logFile, rotated].map((file) => (existsSync(file) ? statSync(file).size : -1));
  check("the log file rotates at its 40000-byte limit", sizes[0] > 0 && sizes[0] <= 40000 && sizes[1] > 39000 && sizes[1] <= 40000, sizes);
  const lines = readLines(logFile);
  check("log lines read [date][time][target][LEVEL] message",
    lines.length > 0 && lines.every((line) => LINE.test(line)) && lines.at(-1).includes("[webview:e2e][INFO] e2e record 599"), lines.slice(-2));
}

// Native message dialogs answer the page's alert() and confirm() with the user's choice.
async function checkDialogs(session) {
  await withDialog(session, `(setTimeout(() => { window.__confirmed = confirm("Delete the conversation \\u201cRelease notes\\u201d?"); }, 0), true)`);
  screenshotScreen("confirm-dialog");
  key("Return");
  const accepted = await waitFor(() => inPage(session, "window.__confirmed"), 3000);
  check("confirm() answers true when the native dialog is accepted", accepted === true, accepted);
  await withDialog(session, `(setTimeout(() => { window.__declined = confirm("Discard the draft?"); }, 0), true)`);
  key("Escape");
  const declined = await waitFor(async () => (await inPage(session, "window.__declined")) !== null, 3000);
  const value = await inPage(session, "window.__declined");
  check("confirm() answers false when the native dialog is dismissed", declined && value === false, value);
  await withDialog(session, `(window.__e2e.call("plugin:dialog|message", { message: "Sign out of Quorvantel?", title: "Sign out", kind: "warning", buttons: "yes_no" }).then((r) => { window.__asked = r; }), true)`);
  screenshotScreen("message-dialog");
  key("Return");
  const asked = await waitFor(() => inPage(session, "window.__asked"), 3000);
  check("a yes/no message dialog answers true for Yes", asked?.value === true, asked);
  await withDialog(session, `(window.__e2e.call("plugin:dialog|open", { directory: true, title: "Open a workspace" }).then((r) => { window.__picked = r; }), true)`);
  screenshotScreen("folder-picker");
  key("Escape");
  const picked = await waitFor(() => inPage(session, "window.__picked"), 3000);
  check("a cancelled folder picker answers null", picked?.outcome === "resolved" && picked.value === null, picked);
  const target = join(SCRATCH, "export.md");
  await withDialog(session, `(window.__e2e.call("plugin:dialog|save", { defaultPath: ${JSON.stringify(target)}, filters: [{ name: "Markdown", extensions: ["md"] }] }).then((r) => { window.__saved = r; }), true)`);
  screenshotScreen("save-picker");
  key("Return");
  const saved = await waitFor(() => inPage(session, "window.__saved"), 3000);
  check("an accepted save picker answers the chosen path", saved?.value === target, saved);
}

async function checkRestart(session) {
  const loaded = await call(session, "plugin:store|load", { path: "e2e.json" });
  check("the store file survives a restart", loaded.value?.deviceId === "desktop-e2e" && loaded.value?.n === 1, loaded);
  const { handle } = await session.newWindow();
  await session.switchTo(handle);
  await session.navigate(`${APP}mobile-preview`);
  const refused = await call(session, "plugin:store|load", { path: "e2e.json" });
  check("a store load is refused in window mobile-preview", refused.error === 'Command plugin:store|load is not allowed in window "mobile-preview"', refused);
  const saved = await call(session, "plugin:store|save", { path: "e2e.json", contents: {} });
  check("a store save is refused in window mobile-preview", saved.outcome === "rejected" && saved.error.includes("not allowed"), saved);
  const opener = await call(session, "plugin:opener|open_url", { url: "https://quorvantel.example/" });
  check("the opener is refused in window mobile-preview", opener.outcome === "rejected" && opener.error.includes("not allowed"), opener);
}

// The page saves in a tight loop while the process is killed; the file stays whole.
async function checkKilledDuringSave(rounds) {
  const file = join(STORE_DIR, "crash.json");
  const seen = [];
  for (let round = 0; round < rounds; round++) {
    await withApp(async (session, driver) => {
      await inPage(session, `(() => {
        const filler = "y".repeat(400);
        (async () => {
          for (let generation = 1; ; generation++) {
            const items = Array.from({ length: 1500 }, (_, i) => ({ i, generation, filler }));
            await window.__QV_NATIVE__.invoke("plugin:store|save", { path: "crash.json", contents: { generation, items } });
          }
        })();
        return true; })()`);
      await sleep(300 + Math.floor(Math.random() * 500));
      const pid = appPid(driver.pid);
      if (pid !== undefined) process.kill(pid, "SIGKILL");
      seen.push(pid === undefined ? "no app" : "killed");
    }).catch(() => {});
    let verdict;
    try {
      const stored = JSON.parse(readFileSync(file, "utf8"));
      const whole = stored.items.length === 1500 && stored.items.every((item) => item.generation === stored.generation);
      verdict = whole ? `whole at generation ${stored.generation}` : "mixed";
    } catch (error) {
      verdict = `invalid: ${error}`;
    }
    seen.push(verdict);
  }
  check("killing the app during store saves leaves a valid file each time",
    seen.filter((v) => v === "killed").length === rounds && seen.filter((v) => v.startsWith("whole")).length === rounds, seen);
}

const fake = spawn("/usr/bin/python3", [new URL("./fake_notifications.py", import.meta.url).pathname, NOTIFIED], { stdio: ["ignore", "pipe", "inherit"] });
await new Promise((resolve) => fake.stdout.once("data", resolve));
await runScenario("plugins", async () => {
  try {
    await withApp(async (session) => {
      await checkStoreAndOpener(session);
      await checkNotification(session);
      await checkLogRotation(session);
      await checkDialogs(session);
    });
    await withApp(checkRestart);
    await checkKilledDuringSave(5);
    await withApp(async () => {
      const leftovers = readdirSync(STORE_DIR).filter((name) => name.endsWith(".tmp"));
      check("a restart removes the temporary files of interrupted saves", leftovers.length === 0, leftovers);
    });
  } finally {
    fake.kill();
    console.log(`screenshots in ${options.out}`);
  }
});
