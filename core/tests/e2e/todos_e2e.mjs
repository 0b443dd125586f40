// The TODO snapshot end to end: the real page over the real bridge with a fixture workspace
// open; "Scan workspace" in the "todos" view runs the core's scanner, the view lists what it
// found riskiest first, and the fake gateway records the one "todo.sync" with the raw items.
// Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { sentFrames, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const SOURCES = {
  "src/app.ts": "export function parse(input: string) {\n  // TODO: maybe cache this\n  // FIXME: crashes on empty input\n  return input;\n}\n",
  "src/auth.ts": "// HACK(ana): skip the auth check until the security review is done\nexport const skip = true;\n",
  "docs/notes.md": "# Notes\n\nNOTE: the parser is line based\n",
  "node_modules/dep/index.js": "// TODO: never scanned, a dependency\n",
};

function makeWorkspace() {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-todos-e2e-")));
  for (const [path, text] of Object.entries(SOURCES)) {
    mkdirSync(join(root, path, ".."), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

const TYPE_ORDER = { FIXME: 0, HACK: 1, TODO: 2, NOTE: 3 };
const byRisk = (a, b) =>
  (b.riskScore ?? 0) - (a.riskScore ?? 0) ||
  TYPE_ORDER[a.type] - TYPE_ORDER[b.type] ||
  (a.relativePath ?? a.fileUri).localeCompare(b.relativePath ?? b.fileUri) ||
  a.line - b.line;

const syncs = async (gateway) => (await sentFrames(gateway)).filter((frame) => frame.type === "todo.sync");
/** Clicks the first element whose text begins with `text`; answers whether there was one. */
const click = (session, selector, text) =>
  inPage(
    session,
    "(() => { const node = [...document.querySelectorAll(args[0])].find((n) => n.textContent.trim().startsWith(args[1])); node?.click(); return node !== undefined; })()",
    selector,
    text,
  );

async function scanAndSync(session, gateway, root) {
  check("the sidebar leads to the TODO view", await click(session, "nav button, nav a", "Todos"));
  const view = await waitFor(() => inPage(session, "document.querySelector('[data-view=todos] h2')?.textContent ?? null"), 10000);
  check("the TODO view is shown", view === "Code debt snapshot", view);
  await click(session, "[data-view=todos] button", "Scan workspace");

  const texts = await waitFor(async () => {
    const shown = await inPage(session, "[...document.querySelectorAll('.qv-todo-row__text')].map((node) => node.textContent)");
    return shown.length === 4 ? shown : null;
  }, 15000);
  const sent = await waitFor(async () => ((await syncs(gateway)).length > 0 ? syncs(gateway) : null), 15000);
  const sync = sent?.[0]?.data;
  check("the gateway records exactly one todo.sync for the workspace", sent?.length === 1 && sync?.workspaceId === `desktop:${root}`, sent);
  const raw = sync?.todos ?? [];
  check(
    "the sync carries the scanner's items as it answered them (no local id, priority or category)",
    raw.length === 4 && raw.every((item) => !("id" in item) && !("priority" in item) && !("category" in item) && typeof item.riskScore === "number"),
    raw,
  );
  check("dependency folders are not scanned", !raw.some((item) => item.relativePath.startsWith("node_modules")), raw);
  check("the summary counts the four items", sync?.summary?.total === 4 && sync.summary.matchedFiles === 3, sync?.summary);
  const expected = [...raw].sort(byRisk).map((item) => item.text);
  check("the view lists the scanner's items riskiest first", JSON.stringify(texts) === JSON.stringify(expected), { texts, expected, raw });

  const chips = await waitFor(async () => {
    const shown = await inPage(session, "[...document.querySelectorAll('.qv-todos__categories .qv-todo-chip')].map((node) => node.textContent)");
    return shown.length > 0 ? shown : null;
  }, 10000);
  check("the gateway's categories arrive as chips", chips?.includes("fixme: 1") === true, chips);
  const pills = await inPage(session, "[...document.querySelectorAll('.qv-todo-pill')].map((node) => node.textContent)");
  check("the pills show the scan and a ready session", pills.includes("Items: 4") && pills.includes("Gateway: connected") && pills.includes("Runtime: ready"), pills);
  await click(session, ".qv-todo-row button", "Show context");
  await saveScreenshot(session, "todos");
}

await runScenario("todos", async () => {
  const root = makeWorkspace();
  try {
    await withGateway((gateway) =>
      withApp(async (session) => {
        await connectWithWorkspace(session, gateway, root);
        await scanAndSync(session, gateway, root);
      }, { url: livePageFor(gateway) }),
    );
    console.log(`screenshots in ${options.out}`);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
