// Opening the workspace harness page with a set-up, for the sidebar and editor browser tests.
import type { Page } from "playwright-core";
import type { WorkspaceHarnessSetup } from "../harness/setup";
import type { Browser } from "./chromium";

export const ROOT = "/work/demo";
export const USER_SCOPE = "tester";

/** prefs.json holding the open workspace, recent ones and conversations of the test user. */
export function prefsWith({
  workspace = { path: ROOT, name: "demo" },
  recent = [] as { path: string; name: string }[],
  conversations = [] as unknown[],
} = {}): Record<string, Record<string, unknown>> {
  return {
    "prefs.json": {
      [`session.workspace.by_user.${USER_SCOPE}`]: workspace,
      [`session.recent_workspaces.by_user.${USER_SCOPE}`]: [workspace, ...recent],
      [`session.conversations.by_user.${USER_SCOPE}`]: conversations,
    },
  };
}

/** A stored conversation with one message, updated `minutesAgo` before `now`; null: no workspace. */
export function storedConversation(
  id: string,
  title: string,
  minutesAgo: number,
  workspacePath: string | null = ROOT,
  now = Date.now(),
) {
  const ts = now - minutesAgo * 60_000;
  return {
    id,
    title,
    createdAt: ts,
    updatedAt: ts,
    messageCount: 1,
    ...(workspacePath === null ? {} : { workspacePath }),
    messages: [{ id: `${id}-m1`, role: "user", content: title, ts }],
  };
}

export async function openWorkspaceHarness(
  browser: Browser,
  url: string,
  setup: WorkspaceHarnessSetup,
): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript((value) => {
    window.__QV_WORKSPACE__ = value;
  }, setup);
  // Loading is not held to the steps' limit: on a busy machine the page's load alone has taken
  // longer than ten seconds.
  await page.goto(url);
  // A step that does not happen fails with its own call log, well inside the test's time.
  page.setDefaultTimeout(10_000);
  await page.locator('[data-view="sidebar"]').waitFor();
  return page;
}
