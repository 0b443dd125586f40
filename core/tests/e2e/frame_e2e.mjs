// The frame's end-to-end check: the real page, signed in as a test user over the real bridge,
// keeps a setting in prefs.json across a restart; signed out, it signs in through GitHub. Run
// through run-e2e.sh (Xvfb, a private session bus) with quorvantel-desktop-frame-e2e.
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, launchAgain, openedUrls, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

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

// A new user's provider sign-in: the page opens the gateway's sign-in address in the browser
// (the stand-in xdg-open records it), and the gateway's callback arrives as a second launch of
// the program with a "quorvantel:" link, which the running app takes over.
const shown = (session, selector) => inPage(session, `document.querySelector(${JSON.stringify(selector)}) !== null`);
const callbackUrl = (state) =>
  `quorvantel://auth/callback?state=${encodeURIComponent(state)}&provider=github&pollingToken=poll-e2e`;
const OAUTH_USER = { id: "oauth-e2e", email: "oauth@example.test", name: "OAuth User", role: "user", plan: "free", planCode: "free" };

/** The gateway's side of a provider sign-in: the status route, recording the states asked for. */
async function startOAuthGateway() {
  const { startFakeGateway } = await import("../../../tools/fake-gateway/dist/index.js");
  const gateway = await startFakeGateway();
  const completed = [];
  gateway.route("GET", "/api/auth/oauth/status", (request) => {
    completed.push(request.query.get("state"));
    return {
      body: {
        success: true,
        data: { completed: true, accessToken: "oauth-access", refreshToken: "oauth-refresh", user: OAUTH_USER },
      },
    };
  });
  gateway.route("GET", "/api/auth/me", { body: { success: true, data: OAUTH_USER } });
  gateway.route("POST", "/api/auth/logout", { body: { success: true } });
  return { gateway, completed };
}

async function signInWithGitHub(session, { gateway, completed }) {
  check("a new user meets the sign-in screen", (await waitFor(() => shown(session, '[data-view="sign-in"]'), 15000)) === true);
  await saveScreenshot(session, "sign-in");
  await inPage(session, `([...document.querySelectorAll("button")].find((b) => b.textContent === "Continue with GitHub").click(), true)`);
  const opened = await waitFor(() => openedUrls().find((url) => url.includes("/api/auth/github?")));
  const address = opened === undefined ? null : new URL(opened);
  const state = address?.searchParams.get("state") ?? "";
  check("the browser opens the gateway's GitHub sign-in with a fresh state",
    address !== null && `${address.origin}${address.pathname}` === `${gateway.httpUrl}/api/auth/github` &&
      address.searchParams.get("source") === "desktop" && /^\d{13}-[A-Za-z0-9_-]{43}$/.test(state), opened);
  check("a callback with a state this app did not make is handed over and ignored",
    (await launchAgain([callbackUrl(`${Date.now()}-${"x".repeat(43)}`)])) === 0);
  check("the callback of this flow is handed over", (await launchAgain([callbackUrl(state)])) === 0);
  const gate = await waitFor(() => shown(session, '[data-view="workspace-gate"]'), 15000);
  check("the sign-in completes and the workspace gate follows", gate === true, await inPage(session, "document.body.innerText"));
  check("the gateway was asked to complete this flow's state only", JSON.stringify(completed) === JSON.stringify([state]), completed);
  await saveScreenshot(session, "signed-in-by-github");
}

await runScenario("frame", async () => {
  await withApp(collapseSidebar, { url: PAGE });
  await withApp(checkRestored, { url: PAGE });
  const oauth = await startOAuthGateway();
  try {
    await withApp((session) => signInWithGitHub(session, oauth), {
      url: `${PAGE}?signed-out&gateway=${encodeURIComponent(oauth.gateway.httpUrl)}`,
      args: ["--automation", "--automation-single-instance"],
    });
  } finally {
    await oauth.gateway.close();
  }
  console.log(`screenshots in ${options.out}`);
});
