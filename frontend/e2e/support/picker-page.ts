import type { Page } from "playwright-core";
import { openSignInHarness, submitSignIn, type SignInPage } from "./sign-in-page";

/** Opens the picker harness with its gateway socket and signs the demo account in. */
export async function signInToPickerHarness(env: SignInPage): Promise<Page> {
  const page = await openSignInHarness(env, { gatewaySocket: true });
  await submitSignIn(page.locator("#root"));
  return page;
}
