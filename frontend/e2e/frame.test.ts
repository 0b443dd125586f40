import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { HarnessSetup } from "./harness/setup";
import { launchChromium, type Browser } from "./support/chromium";
import { serveHarness } from "./support/harness";
import { serveBuiltPage, type BuiltPage } from "./support/preview";

let harness: BuiltPage;
let site: BuiltPage;
let browser: Browser;

beforeAll(async () => {
  [harness, site] = await Promise.all([serveHarness(), serveBuiltPage()]);
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
  await Promise.all([harness.close(), site.close()]);
});

const SHA = "0".repeat(64);
function manifest(version: string) {
  return {
    version,
    pub_date: "2026-05-04T09:30:00Z",
    notes: `Quorvantel ${version} starts faster and keeps your chats in sync. Also many fixes.`,
    platforms: {
      "linux-x86_64": { url: `https://downloads.example/quorvantel-${version}.deb`, sha256: SHA },
    },
  };
}

/**
 * Opens the harness with a manifest served for the page's update check; `watch` sees the page
 * before it loads.
 */
async function openFrame(
  setup: HarnessSetup,
  served?: unknown,
  watch: (page: Page) => void = () => undefined,
): Promise<Page> {
  const page = await browser.context.newPage();
  watch(page);
  await page.route(/\/desktop\/latest\.json\?t=\d+$/, (route) =>
    route.fulfill({
      status: 200,
      contentType: "application/json",
      headers: { "access-control-allow-origin": "*" },
      body: JSON.stringify(served ?? {}),
    }),
  );
  await page.addInitScript((value) => {
    window.__QV_HARNESS__ = value;
  }, setup);
  await page.goto(harness.url);
  await page
    .locator('[data-view="chat"], [data-view="workspace-gate"], [role="alert"]')
    .first()
    .waitFor();
  return page;
}

/** Resolves after two animation frames: whatever the page's state asked for has been drawn. */
const nextFrames = (page: Page) =>
  page.evaluate(
    () => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))),
  );

/** Waits until the update check has stored a check time other than `before`, then a frame. */
async function updateCheckStored(page: Page, before: unknown): Promise<void> {
  await page.waitForFunction((previous) => {
    const updates = window.__QV_DOUBLE__?.files()["updates.json"] as
      Record<string, unknown> | undefined;
    return updates?.lastCheckedAt !== undefined && updates.lastCheckedAt !== previous;
  }, before);
  await nextFrames(page);
}

const storeFiles = (page: Page) =>
  page.evaluate(() => window.__QV_DOUBLE__?.files() ?? {}) as Promise<
    Record<string, Record<string, unknown>>
  >;
const WORKSPACE = {
  "prefs.json": { "session.workspace.by_user.tester": { path: "/home/t/demo", name: "demo" } },
};

describe("page frame in Chromium", () => {
  it("replaces the page with the fall-back after a render error", async () => {
    const page = await openFrame({ failRender: true });
    const alert = page.getByRole("alert");
    expect(await alert.textContent()).toBe(
      "Quorvantel encountered a startup error. Please restart the app.",
    );
    expect(await page.locator("#root > *").count()).toBe(1);
    await page.close();
  });

  it.each(["/mobile-preview/", "/mobile-preview"])(
    "renders the mobile preview root on %s",
    async (path) => {
      const page = await browser.context.newPage();
      await page.goto(new URL(path, site.url).href);
      await page.locator('[data-root="mobile-preview"]').waitFor({ state: "attached" });
      expect(await page.locator('[data-view="sign-in"]').count()).toBe(0);
      expect(await page.evaluate(() => document.documentElement.dataset.platform)).toBe("linux");
      await page.goto(new URL("/mobile-preview/logs", site.url).href);
      await page.locator('[data-view="sign-in"]').waitFor({ state: "attached" });
      await page.close();
    },
  );

  it("announces a new version with the badge and one toast; a skip holds until a newer one", async () => {
    const page = await openFrame({ files: WORKSPACE }, manifest("0.1.21"));
    const badge = page.getByRole("button", { name: "Update available — v0.1.21" });
    await badge.waitFor();
    await page.locator(".qv-update-toast").waitFor();
    expect(await page.locator(".qv-update-toast").count()).toBe(1);
    expect(await page.locator(".qv-update-toast__title").textContent()).toBe(
      "Quorvantel 0.1.21 available",
    );
    await page.screenshot({ path: "test-results/frame-update.png" });

    await badge.click();
    const dialog = page.getByRole("dialog", { name: "Update available" });
    expect(await dialog.locator(".qv-update-modal__versions").textContent()).toBe(
      "Quorvantel 0.1.20 → 0.1.21",
    );
    await page.screenshot({ path: "test-results/frame-update-dialog.png" });
    await dialog.getByRole("button", { name: "Skip this version" }).click();
    await badge.waitFor({ state: "detached" });
    expect(await page.locator(".qv-update-toast").count()).toBe(0);
    const files = await storeFiles(page);
    expect(files["updates.json"]).toMatchObject({
      lastNotifiedVersion: "0.1.21",
      skippedVersion: "0.1.21",
    });
    await page.close();

    // A restart with the same manifest: nothing shown.
    const again = await openFrame({ files }, manifest("0.1.21"));
    await updateCheckStored(again, files["updates.json"]?.lastCheckedAt);
    expect(await again.locator(".qv-update-badge, .qv-update-toast").count()).toBe(0);
    await again.close();

    // A newer version is announced again.
    const newer = await openFrame({ files }, manifest("0.1.22"));
    await newer.getByRole("button", { name: "Update available — v0.1.22" }).waitFor();
    expect(await newer.locator(".qv-update-toast").count()).toBe(1);
    await newer.close();
  });

  it("shows only the badge after a restart once the toast was shown", async () => {
    const first = await openFrame({ files: WORKSPACE }, manifest("0.1.21"));
    await first.locator(".qv-update-toast").waitFor();
    const files = await storeFiles(first);
    await first.close();

    const page = await openFrame({ files }, manifest("0.1.21"));
    await page.getByRole("button", { name: "Update available — v0.1.21" }).waitFor();
    await updateCheckStored(page, files["updates.json"]?.lastCheckedAt);
    expect(await page.locator(".qv-update-toast").count()).toBe(0);
    await page.close();
  });

  it("gives each status tone a colour of its own", async () => {
    const page = await openFrame({ files: WORKSPACE });
    const colours = await page.evaluate(
      (tones) =>
        tones.map((tone) => {
          const dot = document.createElement("span");
          dot.className = `qv-status-dot qv-status-dot--${tone}`;
          document.body.append(dot);
          const colour = getComputedStyle(dot).backgroundColor;
          dot.remove();
          return colour;
        }),
      ["ready", "wait", "idle", "error"],
    );
    expect(colours).not.toContain("rgba(0, 0, 0, 0)");
    expect(new Set(colours).size).toBe(4);
    await page.close();
  });

  it("shows nothing for a manifest the schema rejects", async () => {
    const bad = {
      ...manifest("0.1.21"),
      platforms: { "linux-x86_64": { url: "http://x/q.deb", sha256: SHA } },
    };
    let refused: Promise<unknown> = Promise.resolve();
    const page = await openFrame({ files: WORKSPACE }, bad, (opened) => {
      refused = opened.waitForEvent("console", {
        predicate: (line) => line.text().startsWith("[update] manifest refused:"),
      });
    });
    await refused;
    await nextFrames(page);
    expect(await page.locator(".qv-update-badge, .qv-update-toast").count()).toBe(0);
    await page.close();
  });
});
