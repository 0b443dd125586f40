import { DEMO_ACCOUNT } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import type { SignInPage } from "./sign-in-page";

/** Opens the picker harness with its gateway socket and signs the demo account in. */
export async function signInToPickerHarness(env: SignInPage): Promise<Page> {
  const page = await env.browser.context.newPage();
  await page.addInitScript(() => {
    window.__QV_HARNESS__ = { gatewaySocket: true };
  });
  await page.goto(env.harness.url);
  const main = page.locator("#root");
  await main.getByLabel("Email", { exact: true }).fill(DEMO_ACCOUNT.email);
  await main.getByLabel("Password", { exact: true }).fill(DEMO_ACCOUNT.password);
  await main.getByRole("button", { name: "Sign in", exact: true }).click();
  return page;
}
