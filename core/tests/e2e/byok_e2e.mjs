// Own-key settings in the real window: the page keeps the active provider, base URL and model in
// its local entry across a restart, while the key, its masked preview and custom headers never
// reach that entry or anything else on disk. Run through run-e2e.sh with
// quorvantel-desktop-frame-e2e.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const PAGE = "app://localhost/e2e/harness/native-frame.html";
const TEST_KEY = "gsk_E2E-BYOK-KEY-0123456789abcdef";
const PREVIEW = "gsk...cdef";
const HEADER = "Bearer E2E-BYOK-HEADER-7777";
const SETTINGS = { baseUrl: "https://api.groq.com/openai/v1", model: "llama-3.3-70b-versatile" };
const SECRETS = [TEST_KEY, PREVIEW, HEADER];

const ready = (session) => waitFor(() => inPage(session, "window.__e2e?.byok !== undefined || null"), 15000);
const localEntry = (session) => inPage(session, "window.__e2e.byok.localEntry()");
const holdsSecret = (text) => SECRETS.filter((secret) => text?.includes(secret));
// JSON text with every object's keys sorted, to compare records whatever their member order.
const canonical = (value) =>
  JSON.stringify(value, (_, inner) =>
    inner !== null && typeof inner === "object" && !Array.isArray(inner)
      ? Object.fromEntries(Object.entries(inner).sort(([a], [b]) => a.localeCompare(b)))
      : inner);

/**
 * Every file under the scratch folder (store files, logs, WebKit's storage) that holds one of
 * the texts, in UTF-8 or in UTF-16 (WebKit's storage keeps texts in either).
 */
function filesHolding(texts, folder = process.env.QV_E2E_SCRATCH) {
  const needles = texts.flatMap((text) => [Buffer.from(text, "utf8"), Buffer.from(text, "utf16le")]);
  const found = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    const info = statSync(path, { throwIfNoEntry: false });
    if (info?.isDirectory()) found.push(...filesHolding(texts, path));
    else if (info?.isFile()) {
      const bytes = readFileSync(path);
      if (needles.some((needle) => bytes.includes(needle))) found.push(path);
    }
  }
  return found;
}

async function chooseSettings(session) {
  check("the page starts", (await ready(session)) === true);
  const refused = await inPage(
    session,
    `(async () => {
      const byok = window.__e2e.byok;
      byok.setActiveProvider("groq");
      byok.setProviderConfig("groq", { ...args[0], customHeaders: { Authorization: args[1] } });
      byok.markKeyStored("groq", args[2]);
      // No gateway answers here: the request fails, and its failure must not carry the key.
      return byok.storeKey("groq", args[3]);
    })()`,
    SETTINGS,
    HEADER,
    PREVIEW,
    TEST_KEY,
  );
  check("a key request without a gateway fails without naming the key", "error" in refused && holdsSecret(refused.error.message).length === 0, refused);
  const entry = JSON.parse((await localEntry(session)) ?? "null");
  check("the local entry holds the provider, base URL and model only",
    canonical(entry) === canonical({ activeProvider: "groq", configs: { groq: SETTINGS } }), entry);
  await saveScreenshot(session, "byok-chosen");
}

async function checkRestored(session) {
  check("the page starts again", (await ready(session)) === true);
  const text = await localEntry(session);
  const state = await inPage(session, "window.__e2e.byok.state()");
  check("after a restart the local entry is still there, without key, preview or header",
    canonical(JSON.parse(text ?? "null")) === canonical({ activeProvider: "groq", configs: { groq: SETTINGS } }) &&
      holdsSecret(text).length === 0, text);
  check("the store starts from it, with no key flag, preview or header",
    state?.activeProvider === "groq" &&
      canonical(state.configs?.groq) === canonical({ ...SETTINGS, hasKey: false }), state);
  await saveScreenshot(session, "byok-restored");
  // The search does see the page's storage: the model it kept is found on disk.
  const kept = filesHolding([SETTINGS.model]);
  check("the local entry is on disk in the page's storage", kept.length > 0, kept);
  const leaked = filesHolding(SECRETS);
  check("no file the program wrote names the key, its preview or the header", leaked.length === 0, leaked);
}

await runScenario("byok", async () => {
  await withApp(chooseSettings, { url: PAGE });
  await withApp(checkRestored, { url: PAGE });
  console.log(`screenshots in ${options.out}`);
});
