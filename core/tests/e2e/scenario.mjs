// What every end-to-end scenario shares: its arguments, its checks and their verdict, and the
// app under WebDriver. Run through run-e2e.sh (Xvfb, a private session bus).
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";

import { newSession, sleep, startDriver } from "./webdriver.mjs";

export { sleep };

export const { values: options } = parseArgs({
  options: { app: { type: "string" }, out: { type: "string" } },
});
let failures = 0;

/** The addresses the stand-in xdg-open of run-e2e.sh was given, in order. */
export function openedUrls() {
  try {
    return readFileSync(join(process.env.QV_E2E_SCRATCH, "bin", "opened.txt"), "utf8").split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/** Prints one check's verdict; its detail when it fails (always with QV_E2E_VERBOSE). */
export function check(name, ok, detail) {
  console.log(`${ok ? "ok" : "not ok"} - ${name}${ok && !process.env.QV_E2E_VERBOSE ? "" : `: ${JSON.stringify(detail)}`}`);
  if (!ok) failures++;
}

/** Evaluates an async expression in the page; its arguments are there as args[0], args[1]... */
export const inPage = (session, expression, ...args) =>
  session.execute(`return (async (...args) => ${expression})(...arguments);`, args);

/** Polls probe until it answers something truthy or ms have passed; answers its last value. */
export async function waitFor(probe, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value || Date.now() > deadline) return value;
    await sleep(50);
  }
}

/** Saves a picture of the page, as painted, into the output folder. */
export async function saveScreenshot(session, name) {
  // Two animation frames: the page has painted what it rendered.
  await inPage(session, "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
  writeFileSync(join(options.out, `${name}.png`), Buffer.from(await session.screenshot(), "base64"));
}

/** Saves a picture of the whole X screen into the output folder. */
export function screenshotScreen(name) {
  execFileSync("import", ["-window", "root", join(options.out, `${name}.png`)]);
}

/** Launches the plain program once more; answers its exit status (null after 20 s). */
export function launchAgain(args) {
  return new Promise((resolve) => {
    const child = spawn(options.app, args, { stdio: ["ignore", "ignore", "inherit"] });
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      resolve(null);
    }, 20000);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

/** Runs body against the app in a fresh WebDriver session, navigated to url first. */
export async function withApp(body, { args, url = "app://localhost/" } = {}) {
  const driver = await startDriver();
  try {
    const session = await newSession(driver.base, options.app, args);
    try {
      await session.navigate(url);
      await body(session, driver);
    } finally {
      await session.close().catch(() => {});
    }
  } finally {
    driver.stop();
  }
}

/** Runs the scenario's checks, counts a throw as a failed check, prints the verdict and exits. */
export async function runScenario(name, body) {
  try {
    await body();
  } catch (error) {
    check("end-to-end run", false, String(error?.stack ?? error));
  }
  console.log(failures === 0 ? `${name} e2e: all checks passed` : `${name} e2e: ${failures} check(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}
