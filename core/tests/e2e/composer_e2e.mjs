// The composer in the real window: files dropped on the window (reported through the program's
// test-only drop report, since no drag can be made under Xvfb) become chips, a dropped folder is
// refused with the core's text, and the turn goes to the gateway with the files. Screenshots of
// the composer and of the command palette. Run through run-e2e.sh with
// quorvantel-desktop-frame-e2e.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { sentFrame, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

// A 1x1 PNG.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
const CONTROL = "\uE009";
const ENTER = "\uE007";

/** Types the text key by key (a chord presses a repeated letter only once). */
async function type(session, text) {
  for (const key of text) await session.pressKeys([key]);
}

const chips = (session) =>
  inPage(session, `[...document.querySelectorAll(".qv-composer__chip-name")].map((n) => n.textContent)`);
const errorLine = (session) =>
  inPage(session, `document.querySelector(".qv-composer__error")?.textContent ?? null`);

async function composer(session, gateway, drops) {
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  check("the page holds a gateway session", typeof sessionId === "string", sessionId);

  const reported = await inPage(
    session,
    "window.__e2e.reportDrop(args[0]).then(() => 'reported', (e) => String(e))",
    [drops.folder, drops.notes, drops.image],
  );
  check("the program takes the test's drop report", reported === "reported", reported);
  const shown = await waitFor(async () => {
    const names = await chips(session);
    return names?.length === 2 ? names : null;
  }, 10000);
  check("the dropped files become chips, in order", JSON.stringify(shown) === '["notes.txt","pixel.png"]', shown ?? (await chips(session)));
  const error = await errorLine(session);
  check("the dropped folder is refused with the core's text", error === "Dropped item is not a file.", error);
  const preview = await inPage(session, `document.querySelector(".qv-composer__chip img")?.getAttribute("src") ?? null`);
  check("the image chip shows its preview", preview === `data:image/png;base64,${PIXEL.toString("base64")}`, preview);

  await inPage(session, `document.querySelector(".qv-composer__text").focus()`);
  await type(session, "Summarise these files");
  await saveScreenshot(session, "composer");

  await session.pressKeys([ENTER]);
  const turn = await sentFrame(gateway, (frame) => frame.type === "ai_chat_stream", 10000);
  const attached = turn?.data?.images?.map((file) => file.name);
  check(
    "the turn goes out with its text and both files",
    turn?.data?.message === "Summarise these files" && JSON.stringify(attached) === '["notes.txt","pixel.png"]',
    turn?.data ?? null,
  );
  const cleared = await waitFor(async () => ((await chips(session))?.length === 0 ? true : null), 5000);
  check("the bar is empty after the send", cleared === true, await chips(session));

  await session.pressKeys([CONTROL, "k"]);
  const palette = await waitFor(() => inPage(session, `document.querySelector('[aria-label="Command palette"]') !== null`), 5000);
  check("Control+K opens the command palette", palette === true, palette);
  await type(session, "mode");
  const rows = await inPage(session, `[...document.querySelectorAll(".qv-palette__label")].map((n) => n.textContent)`);
  check(
    "the palette filters by label and hint",
    JSON.stringify(rows) === '["Open Settings","Mode: Chat","Mode: Agent","Mode: Plan"]',
    rows,
  );
  await saveScreenshot(session, "palette");
}

await runScenario("composer", () =>
  withGateway(async (gateway) => {
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "README.md"), "# Project\n");
    const outside = join(process.env.QV_E2E_SCRATCH, "downloads");
    mkdirSync(join(outside, "a-folder"), { recursive: true });
    writeFileSync(join(outside, "notes.txt"), "meeting notes\n");
    writeFileSync(join(outside, "pixel.png"), PIXEL);
    const drops = {
      folder: join(outside, "a-folder"),
      notes: join(outside, "notes.txt"),
      image: join(outside, "pixel.png"),
    };
    const query = new URLSearchParams({ gateway: gateway.ws, workspace: folder });
    await withApp((session) => composer(session, gateway, drops), {
      url: `app://localhost/e2e/harness/native-composer.html?${query}`,
    });
    console.log(`screenshots in ${options.out}`);
  }),
);
