// The model picker, the context ring and the custom-modes panel in the real window: the
// catalogue comes through the core's REST command from the fake gateway, the custom modes over
// the core's gateway socket. The ring is drawn in its three looks beside its breakdown for the
// screenshot. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { sentFrame, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

// The token the fake gateway's demo account always accepts.
const DEMO_TOKEN = "demo-access-token";

const state = (session, name) => inPage(session, `window.__e2e?.${name}?.() ?? null`);
const optionTexts = (session, label) =>
  inPage(
    session,
    `[...(document.querySelector('select[aria-label="${label}"]')?.options ?? [])].map((o) => o.textContent)`,
  );

async function picker(session, gateway) {
  const providers = await waitFor(async () => {
    const store = await state(session, "providers");
    return store?.hydrated ? store : null;
  }, 20000);
  check(
    "the catalogue loads through the core and selects the account's preference",
    providers?.selectedProvider === "openai" && providers.selectedModel === "gpt-4.1",
    providers,
  );
  const models = await optionTexts(session, "Model");
  check("the model list offers the provider's models", JSON.stringify(models) === '["GPT-4.1","GPT-4.1 mini"]', models);

  const listed = await sentFrame(gateway, (frame) => frame.type === "mode.list");
  check("the custom-modes panel asks for the list once connected", listed !== null);
  const modes = await waitFor(async () => {
    const texts = await optionTexts(session, "Active custom mode");
    return texts?.length === 3 ? texts : null;
  }, 20000);
  check("the gateway's built-in modes are listed", modes?.[1] === "Architect (built-in)", modes);

  const rings = await inPage(
    session,
    `[...document.querySelectorAll('[data-testid^="ring-"] button')].map((b) => [b.getAttribute("aria-label"), b.querySelectorAll(".qv-context-ring__arc").length])`,
  );
  check("three rings are drawn, the full one with four arcs", rings?.length === 3 && rings[2][1] === 4, rings);
  await saveScreenshot(session, "picker-ring");
}

await runScenario("picker", async () => {
  const folder = join(process.env.QV_E2E_SCRATCH, "workspace");
  mkdirSync(folder, { recursive: true });
  await withGateway(async (gateway) => {
    const query = new URLSearchParams({ gateway: gateway.http, ws: gateway.ws, token: DEMO_TOKEN, workspace: folder });
    await withApp((session) => picker(session, gateway), { url: `app://localhost/e2e/harness/native-picker.html?${query}` });
  });
  console.log(`screenshots in ${options.out}`);
});
