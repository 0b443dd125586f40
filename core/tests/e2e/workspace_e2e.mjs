// The workspace end to end: the real page, signed in over the real bridge and connected to the
// fake gateway, meets the workspace gate; the user picks a bookmarked folder in the real GTK
// folder picker (driven with xdotool); the gateway's "file_list" and "read_file" requests are
// answered over the socket from that folder; after a restart the folder is open again and listed among the
// recent workspaces. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { control, sentFrame, withGateway } from "./fake-gateway.mjs";
import { bookmarkFolder, pickBookmarkedFolder, pickerWindow } from "./folder-picker.mjs";
import { check, inPage, options, runScenario, saveScreenshot, screenshotScreen, waitFor, withApp } from "./scenario.mjs";

const FOLDER = join(process.env.QV_E2E_SCRATCH, "my-project");
const README = "# My project\n\nNotes for the agent.\n";

let asked = 0;
async function ask(gateway, type, data) {
  const requestId = `${type}-${++asked}`;
  const reply = await control(gateway, "request", { frame: { type, requestId, data }, timeoutMs: 15000 });
  return reply.answer ?? reply;
}

const pageWorkspace = (session) => inPage(session, "window.__e2e?.workspace?.() ?? null");

async function pickAndAnswer(session, gateway) {
  const hello = await sentFrame(gateway, (frame) => frame.type === "hello", 15000);
  check("the page connects to the gateway", hello !== null, hello);
  await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 10000);

  const before = await ask(gateway, "file_list", { path: "/" });
  check(
    "before a folder is picked, file_list answers that no workspace is open",
    JSON.stringify(before) ===
      JSON.stringify({ type: "file_list", requestId: "file_list-1", data: { requestId: "file_list-1", files: [], error: "No workspace is open on the desktop." } }),
    before,
  );

  const picker = await waitFor(pickerWindow, 15000);
  check("a first run opens the folder picker by itself", picker !== null, picker);
  screenshotScreen("picker");
  await pickBookmarkedFolder(picker);
  const opened = await waitFor(async () => (await pageWorkspace(session))?.path === FOLDER, 10000);
  check("the picked folder becomes the workspace", opened, await pageWorkspace(session));
  const gateGone = await waitFor(() => inPage(session, "document.querySelector('[data-view=workspace-gate]') === null"));
  check("the gate gives way", gateGone, gateGone);

  const listing = await ask(gateway, "file_list", { path: FOLDER });
  const files = listing?.data?.files ?? [];
  check(
    "file_list answers the folder's entries in the exact shape",
    listing?.type === "file_list" &&
      listing.requestId === "file_list-2" &&
      listing.data?.requestId === "file_list-2" &&
      listing.data?.path === "." &&
      listing.data?.error === undefined &&
      JSON.stringify([...files].sort((a, b) => (a.name < b.name ? -1 : 1))) ===
        JSON.stringify([
          { name: "README.md", path: "README.md", isDirectory: false, size: null, lastModified: null },
          { name: "docs", path: "docs", isDirectory: true, size: null, lastModified: null },
          { name: "src", path: "src", isDirectory: true, size: null, lastModified: null },
        ]),
    listing,
  );
  const read = await ask(gateway, "read_file", { path: `${FOLDER}/README.md` });
  check(
    "read_file answers file_content with the file's text",
    JSON.stringify(read) ===
      JSON.stringify({ type: "file_content", requestId: "read_file-3", data: { requestId: "read_file-3", path: `${FOLDER}/README.md`, content: README } }),
    read,
  );
  const missing = await ask(gateway, "read_file", {});
  check(
    "read_file without a path answers the missing-path text",
    missing?.type === "file_content" && missing.data?.error === "Missing file path." && missing.data?.content === "",
    missing,
  );
  const outside = await ask(gateway, "read_file", { path: "/etc/hostname" });
  check(
    "a path outside the workspace is refused, not read",
    outside?.type === "file_content" && outside.data?.content === "" && /outside|denied|escape/i.test(outside.data?.error ?? ""),
    outside,
  );
  await saveScreenshot(session, "workspace-open");
}

async function reopened(session) {
  const workspace = await waitFor(() => pageWorkspace(session), 10000);
  check("after a restart the picked folder is open again", workspace?.path === FOLDER, workspace);
  const recent = await inPage(session, "window.__e2e?.recentWorkspaces?.() ?? null");
  check("and it is listed among the recent workspaces", recent?.[0]?.path === FOLDER && recent[0].name === "my-project", recent);
  const gate = await inPage(session, "document.querySelector('[data-view=workspace-gate]') !== null");
  check("no picker or gate is in the way", !gate && pickerWindow() === null, gate);
  await saveScreenshot(session, "restarted");
}

await runScenario("workspace", () =>
  withGateway(async (gateway) => {
    mkdirSync(join(FOLDER, "docs"), { recursive: true });
    mkdirSync(join(FOLDER, "src"));
    writeFileSync(join(FOLDER, "README.md"), README);
    bookmarkFolder(FOLDER);
    const page = `app://localhost/e2e/harness/native-live.html?gateway=${encodeURIComponent(gateway.ws)}`;
    await withApp((session) => pickAndAnswer(session, gateway), { url: page });
    await withApp(reopened, { url: page });
    console.log(`screenshots in ${options.out}`);
  }),
);
