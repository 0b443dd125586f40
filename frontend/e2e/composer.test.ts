// The composer in Chromium over a real WebSocket to the fake gateway: what a mode switch sends
// (or not) while a plan awaits approval, the fall-back when the gateway grants no plan mode,
// files from the picker, a paste and a drop, and a second Enter during a slow send.
import type { FakeGateway, FakeGatewayOptions } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { callInPage as call, useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("composer.html");

const ALL_MODES = { features: { client: { plan_mode: true, cascade: true } } };

/** A fresh gateway granting these flags, and the page connected to it. */
async function open(helloAck: FakeGatewayOptions["helloAck"]): Promise<[Page, FakeGateway]> {
  const gateway = await harness.startGateway({ helloAck });
  return [await harness.openPage(), gateway];
}

interface SessionView {
  currentMode: string;
  permissionMode: string;
  pendingPlan: boolean;
  conversationId: string | null;
}
const session = (p: Page) => call<SessionView>(p, "session");

const MODE_MESSAGES = ["ai.plan.discarded", "cascade.flow.cancel", "mode.switch"];

/** The mode messages the page sent, in order. */
const modeMessages = (g: FakeGateway) =>
  g.frames
    .map(({ frame }) => frame?.type)
    .filter((type) => type !== undefined && MODE_MESSAGES.includes(type));

const answerDialogs = (p: Page, accept: boolean) => {
  const questions: string[] = [];
  p.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (accept ? dialog.accept() : dialog.dismiss());
  });
  return questions;
};

const waitForType = (g: FakeGateway, type: string) =>
  g.waitForFrame(({ frame }) => frame?.type === type, 10_000);

describe("mode switches in Chromium", () => {
  it("sends nothing when the discard is refused, then ai.plan.discarded and mode.switch", async () => {
    const [p, g] = await open(ALL_MODES);
    await call(p, "seed", {
      conversationId: "c1",
      currentMode: "plan",
      permissionMode: "plan",
      pendingPlan: true,
    });
    const refused = answerDialogs(p, false);
    await p.getByRole("radio", { name: "Chat" }).click();
    expect(refused).toEqual([
      "A plan is waiting for approval. Switching mode will discard it. Continue?",
    ]);
    expect(await session(p)).toMatchObject({ currentMode: "plan", pendingPlan: true });
    p.removeAllListeners("dialog");

    answerDialogs(p, true);
    await p.getByRole("radio", { name: "Chat" }).click();
    const announced = await waitForType(g, "mode.switch");
    // Nothing went out for the refused attempt: the discard is the first message of all.
    expect(modeMessages(g)).toEqual(["ai.plan.discarded", "mode.switch"]);
    expect(g.frames.find(({ frame }) => frame?.type === "ai.plan.discarded")?.frame).toEqual({
      type: "ai.plan.discarded",
      data: { conversationId: "c1" },
    });
    expect(announced.frame?.data).toMatchObject({
      conversationId: "c1",
      fromSurfaceMode: "plan",
      toSurfaceMode: "aiChat",
      fromModeId: null,
      toModeId: null,
      discardedPlan: true,
      cancelledCascadeFlowId: null,
    });
    expect(await session(p)).toMatchObject({
      currentMode: "aiChat",
      permissionMode: "auto_run",
      pendingPlan: false,
    });
  });

  it("without a conversation switches and sends nothing", async () => {
    const [p, g] = await open(ALL_MODES);
    await call(p, "seed", { conversationId: null, currentMode: "aiChat", pendingPlan: true });
    answerDialogs(p, true);
    await p.getByRole("radio", { name: "Agent" }).click();
    await p.waitForFunction(
      () => (window.__e2e?.session as () => SessionView)().currentMode === "agent",
    );
    // A turn sent afterwards is the first message the gateway gets.
    await p.getByRole("textbox", { name: "Message" }).fill("hello");
    await p.keyboard.press("Enter");
    await waitForType(g, "ai_chat_stream");
    expect(modeMessages(g)).toEqual([]);
    expect(await session(p)).toMatchObject({ pendingPlan: false });
  });

  it("falls back from Plan when the gateway grants no plan mode, leaving the plan permission", async () => {
    const [p] = await open({ features: { client: { cascade: true } } });
    await call(p, "seed", { currentMode: "plan", permissionMode: "plan" });
    await p.waitForFunction(
      () => (window.__e2e?.session as () => SessionView)().currentMode === "aiChat",
    );
    expect(await session(p)).toMatchObject({ permissionMode: "auto_run" });
    const plan = p.getByRole("radio", { name: "Plan" });
    expect(await plan.isDisabled()).toBe(true);
    expect(await plan.getAttribute("title")).toBe(
      "Plan mode is not enabled for this desktop workspace.",
    );
  });
});

const chipNames = (p: Page) => p.locator(".qv-composer__chip-name").allTextContents();

describe("attachments in Chromium", () => {
  it("takes files from the picker, a paste and a drop inside the page", async () => {
    const [p] = await open(ALL_MODES);
    await p
      .getByTestId("attach-input")
      .setInputFiles([
        { name: "notes.md", mimeType: "text/markdown", buffer: Buffer.from("# notes") },
      ]);
    await p.locator(".qv-composer__chip").first().waitFor();
    await p.getByRole("textbox", { name: "Message" }).evaluate((area) => {
      const data = new DataTransfer();
      data.items.add(new File(["png"], "shot.png", { type: "image/png" }));
      area.dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    await p.locator(".qv-composer").evaluate((composer) => {
      const data = new DataTransfer();
      data.items.add(new File(["x = 1"], "main.py", { type: "" }));
      composer.dispatchEvent(
        new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }),
      );
    });
    await p.waitForFunction(() => document.querySelectorAll(".qv-composer__chip").length === 3);
    expect(await chipNames(p)).toEqual(["notes.md", "shot.png", "main.py"]);
    expect(await p.locator(".qv-composer__chip img").getAttribute("src")).toBe(
      `data:image/png;base64,${Buffer.from("png").toString("base64")}`,
    );
    expect(await p.getByRole("textbox", { name: "Message" }).inputValue()).toBe("");
  });
});

describe("sending in Chromium", () => {
  it("sends once for a second Enter during a slow send", async () => {
    const [p, g] = await open(ALL_MODES);
    const box = p.getByRole("textbox", { name: "Message" });
    await call(p, "holdSends");
    await box.fill("first");
    await box.press("Enter");
    await box.press("Enter");
    expect(await call(p, "sends")).toBe(1);
    await call(p, "releaseSends");
    await p.waitForFunction(() => document.querySelector("textarea")?.value === "");
    await box.fill("second");
    await box.press("Enter");
    await g.waitForFrame(
      ({ frame }) =>
        frame?.type === "ai_chat_stream" && JSON.stringify(frame.data).includes("second"),
      10_000,
    );
    const streams = g.frames
      .filter(({ frame }) => frame?.type === "ai_chat_stream")
      .map(({ frame }) => (frame?.data as { message?: string }).message);
    expect(streams).toEqual(["first", "second"]);
  });
});
