// The custom-modes panel in Chromium against the fake gateway's custom-mode answers: every
// change shows only once the gateway's reply arrives.
import { installDemoRoutes, type CustomModes } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signInToPickerHarness } from "./support/picker-page";
import { useSignInPage } from "./support/sign-in-page";

let customModes: CustomModes;
const env = useSignInPage((gateway) => {
  customModes = installDemoRoutes(gateway).customModes;
}, "picker.html");

interface ModesState {
  activeModeId: string | null;
  switching: boolean;
  modes: { id: string; name: string }[];
}

const modesState = (page: Page) =>
  page.evaluate(() => window.__QV_PICKER__?.customModes() as ModesState | undefined);

async function openPanel(): Promise<Page> {
  const page = await signInToPickerHarness(env);
  await expect
    .poll(() => modeList(page).locator("option").allTextContents(), { timeout: 15_000 })
    .toEqual(["Default behavior", "Architect (built-in)", "Reviewer (built-in)"]);
  return page;
}

const panel = (page: Page) => page.getByRole("region", { name: "Custom modes" });
const modeList = (page: Page) =>
  page.getByRole("combobox", { name: "Active custom mode", exact: true });
const button = (page: Page, name: string) => panel(page).getByRole("button", { name, exact: true });
const status = (page: Page) => panel(page).getByRole("status");
const sentOf = (type: string) =>
  env.gateway.frames.filter((recorded) => recorded.frame?.type === type).map((r) => r.frame?.data);

async function createMode(page: Page, name: string): Promise<void> {
  await button(page, "New").click();
  const editor = page.getByRole("dialog", { name: "Create custom mode" });
  await editor.getByLabel("Name").fill(name);
  await editor.getByLabel("System prompt").fill("Answer briefly.");
  await editor.getByLabel("Temperature").fill("2.5");
  await editor.getByRole("button", { name: "Create mode" }).click();
  expect(await editor.getByRole("alert").textContent()).toBe(
    "Temperature must be between 0 and 2.",
  );
  await editor.getByLabel("Temperature").fill("");
  await editor.getByRole("button", { name: "Create mode" }).click();
  await expect.poll(() => editor.count()).toBe(0);
}

describe("custom modes", () => {
  it("switches only when the gateway's reply arrives", async () => {
    const page = await openPanel();
    customModes.next("mode.switch", "silence");
    await modeList(page).selectOption({ label: "Architect (built-in)" });
    await expect.poll(() => sentOf("mode.switch")).toEqual([{ modeId: "builtin-architect" }]);
    expect(await modesState(page)).toMatchObject({ activeModeId: null, switching: true });
    expect(await modeList(page).isDisabled()).toBe(true);
    const architect = customModes.book.modes[0];
    env.gateway.send({
      type: "custom_modes_response",
      data: { type: "mode_switched", mode: architect },
    });
    await expect.poll(async () => (await modesState(page))?.activeModeId).toBe("builtin-architect");
    expect(await modeList(page).inputValue()).toBe("builtin-architect");
    expect(await status(page).textContent()).toBe("Architect: Plans structure before code.");
    // Built-in: duplicable, not editable, publishable or deletable.
    for (const [name, disabled] of [
      ["Duplicate", false],
      ["Edit", true],
      ["Publish", true],
      ["Delete", true],
    ] as const) {
      expect(await button(page, name).isDisabled()).toBe(disabled);
    }
    // "Default behavior" clears the mode here and sends nothing.
    await modeList(page).selectOption({ label: "Default behavior" });
    expect(await modesState(page)).toMatchObject({ activeModeId: null });
    expect(sentOf("mode.switch")).toHaveLength(1);
    await page.close();
  });

  it("creates a mode, and deletes it only after the user confirms", async () => {
    const page = await openPanel();
    await createMode(page, "Terse");
    expect(sentOf("mode.create")).toEqual([
      {
        mode: {
          name: "Terse",
          icon: "sparkles",
          description: "",
          systemPrompt: "Answer briefly.",
          allowedTools: [],
          deniedTools: [],
          autoApprove: [],
          isPublic: false,
        },
      },
    ]);
    await expect.poll(() => modeList(page).locator("option").allTextContents()).toContain("Terse");
    await modeList(page).selectOption({ label: "Terse" });
    await expect.poll(async () => (await modesState(page))?.activeModeId).toBe("mode-1");
    expect(await panel(page).textContent()).toContain("User mode · Private");

    const dialogs: string[] = [];
    page.once("dialog", (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    await button(page, "Delete").click();
    expect(dialogs).toEqual(['Delete "Terse"?']);
    expect(sentOf("mode.delete")).toEqual([]);
    page.once("dialog", (dialog) => void dialog.accept());
    await button(page, "Delete").click();
    await expect.poll(() => sentOf("mode.delete")).toEqual([{ modeId: "mode-1" }]);
    await expect
      .poll(() => modeList(page).locator("option").allTextContents())
      .not.toContain("Terse");
    expect(await modesState(page)).toMatchObject({ activeModeId: null });
    await page.close();
  });

  it("generates a draft, shows it for review with its token counts and saves it", async () => {
    const page = await openPanel();
    await button(page, "Generate").click();
    const generator = page.getByRole("dialog", { name: "Generate custom mode" });
    await generator.getByLabel("Mode description").fill("x".repeat(501));
    await generator.getByRole("button", { name: "Generate draft" }).click();
    expect(await generator.getByRole("alert").textContent()).toBe(
      "Description must be 500 characters or fewer.",
    );
    await generator.getByLabel("Mode description").fill("  careful reviewer that reads first  ");
    await generator.getByRole("button", { name: "Generate draft" }).click();

    const review = page.getByRole("dialog", { name: "Review AI-generated mode" });
    await expect.poll(() => review.count(), { timeout: 10_000 }).toBe(1);
    expect(sentOf("mode.generate")).toEqual([{ description: "careful reviewer that reads first" }]);
    expect(await review.textContent()).toContain(
      "Review and edit the AI-generated draft before saving it as a private custom mode. 412 in / 236 out tokens.",
    );
    expect(await review.getByLabel("Name").inputValue()).toBe("Careful reviewer that");
    expect(await review.getByLabel("Publish publicly after save").count()).toBe(0);
    expect(await status(page).textContent()).toBe(
      "Draft ready: Careful reviewer that. Review it before saving.",
    );
    await review.getByRole("button", { name: "Create generated mode" }).click();
    await expect.poll(() => review.count()).toBe(0);
    expect(sentOf("mode.generate.confirm")).toEqual([
      {
        draft: {
          name: "Careful reviewer that",
          icon: "sparkles",
          description: "careful reviewer that reads first",
          systemPrompt: "Act as follows: careful reviewer that reads first",
          config: {
            allowedTools: ["read_file", "list_files"],
            deniedTools: ["execute_command"],
            temperature: 0.2,
          },
        },
      },
    ]);
    expect(await modeList(page).locator("option").allTextContents()).toContain(
      "Careful reviewer that",
    );
    await page.close();
  });

  it("shows a mode_error in the panel and in the chat timeline", async () => {
    const page = await openPanel();
    await createMode(page, "Shared");
    await modeList(page).selectOption({ label: "Shared" });
    await expect.poll(async () => (await modesState(page))?.activeModeId).toBe("mode-1");
    customModes.next("mode.share", { error: "Publishing is turned off for this workspace" });
    await button(page, "Publish").click();
    await expect
      .poll(() => status(page).textContent())
      .toBe("Publishing is turned off for this workspace");
    expect(await modeList(page).getAttribute("title")).toBe(
      "Publishing is turned off for this workspace",
    );
    const timeline = (await page.evaluate(() => window.__QV_PICKER__?.timeline())) as {
      kind?: string;
      text?: string;
    }[];
    expect(JSON.stringify(timeline)).toContain("Publishing is turned off for this workspace");
    await page.close();
  });
});
