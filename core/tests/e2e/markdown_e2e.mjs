// Apply-to-file end to end: a reply's code blocks written into a workspace through the real
// core's file tool, from the real page in the real window. A file inside the workspace is
// written; a path outside it and a protected file are refused, and the refusal is the button's
// tooltip. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const WORKSPACE = join(process.env.QV_E2E_SCRATCH, "workspace");
const OUTSIDE = join(process.env.QV_E2E_SCRATCH, "x");

// The apply button (its class names its state) of the block naming the file args[0].
const FIND_APPLY = `[...document.querySelectorAll(".qv-code")]
  .find((code) => code.querySelector(".qv-code__file")?.title === args[0])
  ?.querySelector('button[class*="qv-code__button--"]')`;

// The button's text and tooltip, or null while it is not there.
const applyButton = (session, file) =>
  inPage(session, `(() => { const b = ${FIND_APPLY}; return b ? { text: b.textContent, title: b.title } : null; })()`, file);

const pressApply = (session, file) => inPage(session, `(() => { ${FIND_APPLY}.click(); return true; })()`, file);

async function applyAll(session) {
  const offered = await waitFor(() => applyButton(session, "src/a.ts"), 15000);
  check("a block naming a file offers Apply with its tooltip", offered?.text === "Apply" && offered.title === "Write contents to src/a.ts", offered);

  await pressApply(session, "src/a.ts");
  const applied = await waitFor(async () => ((await applyButton(session, "src/a.ts"))?.text === "Applied" ? true : null));
  const written = existsSync(join(WORKSPACE, "src/a.ts")) ? readFileSync(join(WORKSPACE, "src/a.ts"), "utf8") : null;
  check("Apply writes src/a.ts into the workspace, creating its folder", applied && written === "export const a = 1;", { applied, written });

  for (const [file, refusal] of [
    ["../x", /outside|escape|workspace/i],
    [".env", /protected/i],
  ]) {
    await pressApply(session, file);
    const failed = await waitFor(async () => {
      const button = await applyButton(session, file);
      return button?.text === "Apply failed" ? button : null;
    });
    check(`${file} is refused and the tool's refusal is the tooltip`, refusal.test(failed?.title ?? ""), failed ?? (await applyButton(session, file)));
  }
  check("nothing was written outside the workspace or to .env", !existsSync(OUTSIDE) && !existsSync(join(WORKSPACE, ".env")), { outside: existsSync(OUTSIDE) });
  await saveScreenshot(session, "applied");
}

await runScenario("markdown", async () => {
  mkdirSync(WORKSPACE, { recursive: true });
  const page = `app://localhost/e2e/harness/native-markdown.html?workspace=${encodeURIComponent(WORKSPACE)}`;
  await withApp(applyAll, { url: page });
  console.log(`screenshots in ${options.out}`);
});
