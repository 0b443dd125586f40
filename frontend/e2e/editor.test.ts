// The editor view in Chromium: files opened from the sidebar tree into tabs, saved with the
// button and the save key, the questions before unsaved text is dropped, and the HTML preview.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, type Browser } from "./support/chromium";
import { serveHarness } from "./support/harness";
import type { BuiltPage } from "./support/preview";
import { openWorkspaceHarness, prefsWith, ROOT } from "./support/workspace-harness";

let harness: BuiltPage;
let browser: Browser;

beforeAll(async () => {
  harness = await serveHarness("workspace.html");
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
  await harness.close();
});

const FILES = {
  "src/a.ts": "let a = 1;\nlet b = 2;\n",
  "src/b.ts": "export {};\n",
  Makefile: "all:\n",
  "site/index.html":
    '<html><head><title>t</title></head><body><img src="img/logo.png?v=1"><img src="../../far.png"><script>document.body.dataset.ran = "yes"</script></body></html>',
};

async function openEditor(): Promise<Page> {
  const page = await openWorkspaceHarness(browser, harness.url, {
    files: prefsWith(),
    workspace: { root: ROOT, files: FILES },
  });
  await page.getByRole("tree").getByTitle("src/a.ts", { exact: true }).waitFor();
  return page;
}

async function openFile(page: Page, relPath: string): Promise<void> {
  await page.getByRole("tree").getByTitle(relPath, { exact: true }).click();
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  await page.locator(".qv-editor__name").filter({ hasText: name }).waitFor();
}

const writes = (page: Page) =>
  page.evaluate(() => window.__QV_WORKSPACE_CONTROLS__?.writes() ?? []);
const tabNames = (page: Page) => page.getByRole("tab").allTextContents();
const footer = (page: Page) => page.locator(".qv-editor__footer").innerText();

/** Types at the end of the code editor's text. */
async function typeAtEnd(page: Page, text: string): Promise<void> {
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(text);
}

describe("editor view", () => {
  it("opens files in tabs and saves with the key even when clean, with the button when dirty", async () => {
    const page = await openEditor();
    await openFile(page, "src/a.ts");
    await openFile(page, "src/b.ts");
    expect(await tabNames(page)).toEqual(["a.ts", "b.ts"]);
    await page.getByRole("tab", { name: "a.ts" }).click();
    await page.locator(".cm-content").filter({ hasText: "let b = 2;" }).waitFor();
    expect(await page.locator(".qv-editor__path").textContent()).toBe("src/a.ts");
    expect(await page.locator(".qv-editor__badge").textContent()).toBe("TS");
    expect(await footer(page)).toMatch(/^2 lines \| 22 B\s+Saved$/);
    const save = page.getByRole("button", { name: "Save", exact: true });
    expect(await save.isDisabled()).toBe(true);

    // The key saves a clean file too, focus in the editor or not.
    await page.keyboard.press("Control+s");
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+S");
    await expect
      .poll(() => writes(page))
      .toEqual([
        { path: "src/a.ts", content: FILES["src/a.ts"] },
        { path: "src/a.ts", content: FILES["src/a.ts"] },
      ]);

    await typeAtEnd(page, "// more");
    expect(await page.locator(".qv-editor__name").textContent()).toBe("a.ts *");
    expect(await tabNames(page)).toEqual(["a.ts *", "b.ts"]);
    expect(await footer(page)).toMatch(/^3 lines \| 22 B\s+Unsaved changes$/);
    await save.click();
    await page.locator(".qv-editor__footer").filter({ hasText: "Saved" }).waitFor();
    expect((await writes(page)).at(-1)).toEqual({
      path: "src/a.ts",
      content: `${FILES["src/a.ts"]}// more`,
    });
    expect(await save.isDisabled()).toBe(true);
    await page.close();
  });

  it("asks before closing a dirty tab or the editor, and goes back to the chat", async () => {
    const page = await openEditor();
    await openFile(page, "src/a.ts");
    await openFile(page, "src/b.ts");
    await typeAtEnd(page, "x");
    const asked: string[] = [];
    let accept = false;
    page.on("dialog", (dialog) => {
      asked.push(dialog.message());
      void (accept ? dialog.accept() : dialog.dismiss());
    });

    await page.getByRole("button", { name: "Close b.ts" }).click();
    expect(asked).toEqual(["Close b.ts without saving?"]);
    expect(await tabNames(page)).toEqual(["a.ts", "b.ts *"]);
    accept = true;
    await page.getByRole("button", { name: "Close b.ts" }).click();
    expect(await tabNames(page)).toEqual(["a.ts"]);
    // A clean tab closes without a question.
    await openFile(page, "Makefile");
    expect(await page.locator(".qv-editor__badge").textContent()).toBe("TEXT");
    await page.getByRole("button", { name: "Close Makefile" }).click();
    expect(asked).toHaveLength(2);

    await typeAtEnd(page, "y");
    accept = false;
    await page.getByRole("button", { name: "Close editor" }).click();
    expect(asked.at(-1)).toBe("Close editor and discard unsaved changes?");
    expect(await tabNames(page)).toEqual(["a.ts *"]);
    accept = true;
    await page.getByRole("button", { name: "Close editor" }).click();
    await page.locator('[data-view="chat"]').waitFor();
    expect(await writes(page)).toEqual([]);

    // Closing the only (clean) tab goes back to the chat as well.
    await openFile(page, "src/b.ts");
    await page.getByRole("button", { name: "Close b.ts" }).click();
    await page.locator('[data-view="chat"]').waitFor();
    await page.close();
  });

  it("previews HTML in a sandboxed frame without same-origin rights", async () => {
    const page = await openEditor();
    await openFile(page, "site/index.html");
    await page.getByRole("button", { name: "Preview" }).click();
    const frame = page.locator("iframe.qv-editor__preview");
    expect(await frame.getAttribute("sandbox")).toBe(
      "allow-forms allow-modals allow-popups allow-scripts",
    );
    expect(await frame.getAttribute("title")).toBe("index.html preview");
    const document = (await frame.getAttribute("srcdoc")) ?? "";
    expect(document).toContain(`<head><base href="file://${ROOT}/site/"><title>`);
    expect(document).toContain(`<img src="file://${ROOT}/site/img/logo.png?v=1">`);
    expect(document).toContain('<img src="../../far.png">');
    // Whatever runs in the preview cannot reach the application page.
    const reach = await page
      .frameLocator("iframe.qv-editor__preview")
      .locator("body")
      .evaluate(() => {
        try {
          return window.parent.document.title;
        } catch (error) {
          return (error as Error).name;
        }
      });
    expect(reach).toBe("SecurityError");

    // Another tab shows its source again.
    await openFile(page, "src/a.ts");
    await page.getByRole("tab", { name: "index.html" }).click();
    await page.locator(".cm-content").waitFor();
    expect(await page.getByRole("button", { name: "Code" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    await page.close();
  });
});
