// The Cost Conductor in the real window: with the conductor on, a typed prompt goes to the
// gateway as an estimate request 1.5 s after the last key and the pilot banner shows the
// estimate; the sidebar shows the savings card, and a blocked cap state its banner. Run
// through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { send, sentFrame, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const PROMPT = "Refactor the parser module";

/** Types the text key by key (a chord presses a repeated letter only once). */
async function type(session, text) {
  for (const key of text) await session.pressKeys([key]);
}

const text = (session, selector) =>
  inPage(session, `document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

async function conductor(session, gateway) {
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  check("the page holds a gateway session", typeof sessionId === "string", sessionId);
  await inPage(session, "(window.__e2e.conductor({ enabled: true }), true)");

  const headline = await waitFor(() => text(session, ".qv-conductor-savings__headline"), 10000);
  check("the sidebar shows the savings the gateway reports", headline === "$1.84 saved this week", headline);

  await inPage(session, `document.querySelector(".qv-composer__text").focus()`);
  await type(session, PROMPT);
  const request = await sentFrame(gateway, (frame) => frame.type === "ai.preflight.estimate.request", 10000);
  check("the draft goes out as one estimate request", request?.data?.prompt === PROMPT, request);
  const suggestion = await waitFor(() => text(session, ".qv-conductor-banner__suggestion"), 10000);
  check(
    "the pilot banner shows the suggested model and the estimate",
    suggestion === "gpt-4.1-mini · est. $0.012 ($0.008 – $0.020)",
    suggestion,
  );
  await saveScreenshot(session, "conductor-pilot");

  await send(gateway, {
    type: "ai.conductor.hardcap.state",
    data: {
      state: {
        sessionUsedCents: 620,
        dailyUsedCents: 620,
        sessionCapCents: 500,
        dailyCapCents: null,
        blocked: true,
        behavior: "block",
      },
    },
  });
  const cap = await waitFor(() => text(session, ".qv-conductor-cap__usage"), 10000);
  check("a blocked cap state shows its banner", cap === "Session $6.20 / $5.00 · Daily $6.20 / —", cap);
  await saveScreenshot(session, "conductor-cap");
}

await runScenario("conductor", () =>
  withGateway(async (gateway) => {
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    const query = new URLSearchParams({ gateway: gateway.ws, workspace: folder });
    await withApp((session) => conductor(session, gateway), {
      url: `app://localhost/e2e/harness/native-chat.html?${query}`,
    });
    console.log(`screenshots in ${options.out}`);
  }),
);
