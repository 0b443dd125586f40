// The sidebar and the editor end to end: the real page, signed in over the real bridge, meets
// the workspace gate; the user picks a temporary folder in the real GTK folder picker; the
// sidebar's tree lists its files; a file opened from the tree is edited in the code editor and
// saved with Ctrl+S, and the file on disk holds the new text. Run through run-e2e.sh with
// quorvantel-desktop-frame-e2e.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { bookmarkFolder, pickBookmarkedFolder, pickerWindow } from "./folder-picker.mjs";
import { check, inPage, options, runScenario, saveScreenshot, screenshotScreen, waitFor, withApp } from "./scenario.mjs";

const PAGE = "app://localhost/e2e/harness/native-frame.html";
const FOLDER = join(process.env.QV_E2E_SCRATCH, "notes-app");
const FILES = {
  "README.md": "# Notes app\n\nA small app to keep notes.\n",
  "src/main.ts": 'import { render } from "./view";\n\nrender(document.body);\n',
  "src/view.ts": "export function render(root: HTMLElement) {\n  root.textContent = \"Notes\";\n}\n",
  "docs/guide/setup.md": "# Setup\n",
};
const CONTROL = "\uE009";
const END = "\uE010";
const ADDED = "// saved";

const treeRows = (session) =>
  inPage(session, `[...document.querySelectorAll('[role="tree"] [role="treeitem"]')].map((row) => row.textContent)`);
const clickTreeRow = (session, relPath) =>
  inPage(session, `(document.querySelector('[role="tree"] button[title=${JSON.stringify(relPath)}]')?.click(), true)`);
const editorText = (session) => inPage(session, `document.querySelector(".cm-content")?.innerText ?? null`);
const footer = (session) => inPage(session, `document.querySelector(".qv-editor__footer")?.innerText.trim().replace(/\\s+/g, " ") ?? null`);
const readFile = (relPath) => readFileSync(join(FOLDER, relPath), "utf8");

async function pickEditAndSave(session) {
  const picker = await waitFor(pickerWindow, 15000);
  check("the gate of a first run opens the folder picker", picker !== null, picker);
  screenshotScreen("picker");
  await pickBookmarkedFolder(picker);

  const expected = ["docs", "guide", "src", "main.ts", "view.ts", "README.md"];
  const rows = await waitFor(async () => {
    const shown = await treeRows(session);
    return JSON.stringify(shown) === JSON.stringify(expected) ? shown : null;
  }, 15000);
  check("the tree shows the picked folder's files, folders first, the top level open", rows !== null, await treeRows(session));

  await clickTreeRow(session, "src/main.ts");
  const opened = await waitFor(async () => (await editorText(session))?.includes("render(document.body);"), 15000);
  check("choosing a file opens it in the editor", opened === true, await editorText(session));
  const size = Buffer.byteLength(FILES["src/main.ts"]);
  check("the footer counts its lines and shows its size and state", (await footer(session)) === `3 lines | ${size} B Saved`, await footer(session));

  await inPage(session, `(document.querySelector(".cm-content").focus(), true)`);
  await session.pressKeys([CONTROL, END]);
  for (const key of ADDED) await session.pressKeys([key]);
  const dirty = await waitFor(async () => /Unsaved changes$/.test((await footer(session)) ?? ""));
  check("an edit makes the file dirty", dirty === true, await footer(session));
  await saveScreenshot(session, "sidebar-editor-dirty");

  await session.pressKeys([CONTROL, "s"]);
  const changed = `${FILES["src/main.ts"]}${ADDED}`;
  const written = await waitFor(() => readFile("src/main.ts") === changed, 10000);
  check("Ctrl+S writes the edited text to the file on disk", written === true, readFile("src/main.ts"));
  const saved = await waitFor(async () => /Saved$/.test((await footer(session)) ?? ""));
  check("the editor says the file is saved", saved === true, await footer(session));
  await saveScreenshot(session, "sidebar-editor");
}

await runScenario("sidebar", async () => {
  for (const [relPath, text] of Object.entries(FILES)) {
    mkdirSync(join(FOLDER, relPath, ".."), { recursive: true });
    writeFileSync(join(FOLDER, relPath), text);
  }
  bookmarkFolder(FOLDER);
  await withApp(pickEditAndSave, { url: PAGE });
  console.log(`screenshots in ${options.out}`);
});
