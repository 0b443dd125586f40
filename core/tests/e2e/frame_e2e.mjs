// The frame's end-to-end check: the real page, signed in as a test user over the real bridge,
// keeps a setting in prefs.json across a restart. Run through run-e2e.sh (Xvfb, a private
// session bus) with quorvantel-desktop-frame-e2e.
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const PAGE = "app://localhost/e2e/harness/native-frame.html";
const PREFS = join(process.env.QV_E2E_SCRATCH, "config", "com.quorvantel.desktop", "prefs.json");
const SIDEBAR_KEY = "ui.sidebarCollapsed";
const CONTROL = "\uE009";

// The frame once the session store has loaded prefs.json (the sidebar's flag comes from the same
// read): whether the sidebar is collapsed, or null while the frame is not there yet.
const frameState = (session) =>
  inPage(session, `(() => {
    if (document.querySelector('[data-view="workspace-gate"], [data-view="chat"]') === null) return null;
    const sidebar = document.querySelector(".qv-shell__sidebar");
    return { collapsed: document.querySelector(".qv-shell__body--collapsed") !== null, sidebarHidden: sidebar.hidden };
  })()`);

function readPrefs() {
  try {
    return JSON.parse(readFileSync(PREFS, "utf8"));
  } catch {
    return null;
  }
}

async function collapseSidebar(session) {
  const before = await waitFor(() => frameState(session), 15000);
  check("the signed-in frame starts with the sidebar shown", before?.collapsed === false && !before.sidebarHidden, before);
  await saveScreenshot(session, "first-start");
  await session.pressKeys([CONTROL, "b"]);
  const after = await waitFor(async () => {
    const state = await frameState(session);
    return state?.collapsed === true ? state : null;
  });
  check("Ctrl+B collapses the sidebar", after?.sidebarHidden === true, after ?? (await frameState(session)));
  await waitFor(() => readPrefs()?.[SIDEBAR_KEY] === true);
  const prefs = readPrefs();
  check(`prefs.json holds ${SIDEBAR_KEY}: true`, prefs?.[SIDEBAR_KEY] === true, prefs);
}

async function checkRestored(session) {
  const restored = await waitFor(() => frameState(session), 15000);
  check("after a restart the sidebar is still collapsed", restored?.collapsed === true && restored.sidebarHidden, restored);
  await saveScreenshot(session, "restored");
}

await runScenario("frame", async () => {
  await withApp(collapseSidebar, { url: PAGE });
  await withApp(checkRestored, { url: PAGE });
  console.log(`screenshots in ${options.out}`);
});
