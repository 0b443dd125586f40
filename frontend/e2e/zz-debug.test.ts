import { startFakeGateway } from "@quorvantel/fake-gateway";
import { it } from "vitest";
import { launchChromium } from "./support/chromium";
import { serveHarness } from "./support/harness";
import { openWorkspaceHarness, prefsWith } from "./support/workspace-harness";

it("debug", async () => {
  const gateway = await startFakeGateway();
  const harness = await serveHarness("workspace.html", { gatewayUrl: gateway.httpUrl });
  const browser = await launchChromium();
  const page = await browser.context.newPage();
  page.on("console", (m) => console.log("console:", m.text()));
  page.on("pageerror", (e) => console.log("pageerror:", e.message));
  await page.addInitScript((value) => { window.__QV_WORKSPACE__ = value; }, { files: prefsWith() });
  await page.goto(harness.url);
  await page.getByText("No chats yet").waitFor();
  console.log("step1");
  await page.getByRole("button", { name: "New chat" }).click({ timeout: 5000 }).catch((e) => console.log(String(e)));
  console.log("step2");
  await page.getByRole("button", { name: "Chats" }).click({ timeout: 5000 }).catch((e) => console.log(String(e)));
  console.log("step3");
  await page.screenshot({ path: "/tmp/sidebar-debug.png" });
  await browser.close(); await harness.close(); await gateway.close();
}, 60000);
