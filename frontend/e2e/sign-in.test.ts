// The way in, in Chromium against the fake gateway: the page signs in with its own requests
// (plain-browser mode), and the provider sign-in runs as inside the desktop shell.
import { DEMO_ACCOUNT, installDemoRoutes } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { SignInHarnessSetup } from "./harness/setup";
import { openSignInHarness, submitSignIn, useSignInPage } from "./support/sign-in-page";

const { email: EMAIL, password: PASSWORD } = DEMO_ACCOUNT;
const OPEN_URL = "deep-link://new-url";
const FOLDER = { path: "/home/demo/project", name: "project" };
/** The demo user's keys in the page's prefs.json. */
const WORKSPACE_KEY = `session.workspace.by_user.${DEMO_ACCOUNT.user.id}`;
const RECENT_KEY = `session.recent_workspaces.by_user.${DEMO_ACCOUNT.user.id}`;

const env = useSignInPage(installDemoRoutes);

async function openSignIn(setup: SignInHarnessSetup = {}, page?: Page): Promise<Page> {
  const opened = await openSignInHarness(env, setup, page === undefined ? {} : { page });
  await opened.getByRole("heading", { name: "Sign in" }).waitFor();
  return opened;
}

const calls = (page: Page, cmd: string) =>
  page.evaluate(
    (name) => (window.__QV_DOUBLE__?.calls() ?? []).filter((call) => call.cmd === name),
    cmd,
  );
const errorLine = (page: Page) => page.locator(".qv-login__error");

const signIn = (page: Page, password: string = PASSWORD) =>
  submitSignIn(page, { email: EMAIL, password });

describe("sign-in and sign-up in a plain browser", () => {
  it("shows the sign-up checks one at a time, in order", async () => {
    const page = await openSignIn();
    await page.getByRole("button", { name: "Create an account" }).click();
    await page.getByRole("heading", { name: "Create your account" }).waitFor();
    const submit = page.getByRole("button", { name: "Create account" });
    await page.getByLabel("Name", { exact: true }).fill("   ");
    await page.getByLabel("Mobile number").fill("0612345678");
    await page.getByLabel("Email", { exact: true }).fill(EMAIL);
    await page.getByLabel("Password", { exact: true }).fill("abc");
    await page.getByRole("checkbox").check();
    const steps: [() => Promise<void>, string][] = [
      [() => Promise.resolve(), "Name is required"],
      [
        () => page.getByLabel("Name", { exact: true }).fill("Ann"),
        "Use international mobile format, for example +31612345678",
      ],
      [
        async () => {
          await page.getByLabel("Country").selectOption("TR");
        },
        "Use international mobile format, for example +905012345678",
      ],
      [
        () => page.getByLabel("Mobile number").fill("+31 6 1234 5678"),
        "Password must be at least 8 characters",
      ],
      [
        () => page.getByLabel("Password", { exact: true }).fill("abcdefgh"),
        "Password must contain an uppercase letter",
      ],
      [
        () => page.getByLabel("Password", { exact: true }).fill("Abcdefgh"),
        "Password must contain a number",
      ],
      [
        () => page.getByLabel("Password", { exact: true }).fill("Abcdefg1"),
        "Password must contain a special character",
      ],
    ];
    for (const [change, message] of steps) {
      await change();
      await submit.click();
      await expect.poll(() => errorLine(page).textContent()).toBe(message);
    }
    expect(await page.getByLabel("Mobile number").getAttribute("placeholder")).toBe(
      "+905012345678",
    );
    // Switching modes keeps what was typed and clears the error.
    await page.getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByRole("heading", { name: "Sign in" }).waitFor();
    expect(await errorLine(page).count()).toBe(0);
    expect(await page.getByLabel("Email", { exact: true }).inputValue()).toBe(EMAIL);
    expect(await page.getByLabel("Password", { exact: true }).inputValue()).toBe("Abcdefg1");
    await page.close();
  });

  it("a refused sign-in shows the gateway's text; a good one reaches the gate, whose picker opens once", async () => {
    const page = await openSignIn({ picker: [null, FOLDER] });
    await signIn(page, "wrong");
    await expect.poll(() => errorLine(page).textContent()).toBe("Invalid email or password");
    await signIn(page);
    await page.getByRole("heading", { name: "Choose a workspace" }).waitFor();
    await page.getByText("You need to choose a workspace to continue.").waitFor();
    expect(await calls(page, "workspace_open")).toHaveLength(1);
    await page.getByRole("button", { name: "Choose workspace" }).click();
    await page.locator('[data-view="chat"]').waitFor();
    expect(await calls(page, "workspace_open")).toHaveLength(2);
    const files = await page.evaluate(() => window.__QV_DOUBLE__?.files() ?? {});
    expect(files["prefs.json"]).toMatchObject({
      [WORKSPACE_KEY]: FOLDER,
      [RECENT_KEY]: [FOLDER],
    });
    await page.close();
  });

  it("with recent folders the gate lists them and waits for a choice", async () => {
    const older = { path: "/home/demo/older", name: "older" };
    const page = await openSignIn({ files: { "prefs.json": { [RECENT_KEY]: [FOLDER, older] } } });
    await signIn(page);
    const recent = page.getByRole("region", { name: "Recent workspaces" });
    await recent.waitFor();
    expect(await recent.getByRole("button").allTextContents()).toEqual([
      "project/home/demo/projectOpen",
      "older/home/demo/olderOpen",
    ]);
    expect(await calls(page, "workspace_open")).toHaveLength(0);
    await recent.getByRole("button", { name: /older/ }).click();
    await page.locator('[data-view="chat"]').waitFor();
    await page.close();
  });
});

describe("provider sign-in through the browser", () => {
  const flow = (page: Page) =>
    page.evaluate(() => ({
      listeners: window.__QV_SIGN_IN__?.listenerCount("deep-link://new-url") ?? -1,
      timers: window.__QV_SIGN_IN__?.flowTimers() ?? -1,
    }));
  const emit = (page: Page, urls: string[]) =>
    page.evaluate(([event, payload]) => window.__QV_SIGN_IN__?.emitEvent(event, payload), [
      OPEN_URL,
      urls,
    ] as const);
  const callbackUrl = (state: string, provider: string) =>
    `quorvantel://auth/callback?state=${encodeURIComponent(state)}&provider=${provider}&pollingToken=poll-1`;

  /** Starts a provider sign-in and answers the state the opened address carries. */
  async function startProvider(page: Page, label: string): Promise<string> {
    await page.getByRole("button", { name: label }).click();
    await expect.poll(async () => (await calls(page, "plugin:opener|open_url")).length).toBe(1);
    const [opened] = await calls(page, "plugin:opener|open_url");
    const url = new URL(String((opened?.args as { url?: string } | undefined)?.url));
    expect(`${url.origin}${url.pathname}`).toBe(
      `${env.gateway.httpUrl}/api/auth/${label.includes("GitHub") ? "github" : "google"}`,
    );
    expect(url.searchParams.get("source")).toBe("desktop");
    return url.searchParams.get("state") ?? "";
  }

  it("waits past other states, then completes the matching callback", async () => {
    const page = await openSignIn({ shell: true, picker: [FOLDER] });
    const state = await startProvider(page, "Continue with GitHub");
    expect(state).toMatch(/^\d{13}-[A-Za-z0-9_-]{43}$/);
    await page.getByRole("button", { name: "Opening GitHub…" }).waitFor();
    expect(await page.getByRole("button", { name: "Continue with Google" }).isDisabled()).toBe(
      true,
    );
    await emit(page, [callbackUrl("1700000000000-someone-else", "github")]);
    expect(await flow(page)).toEqual({ listeners: 1, timers: 1 });
    await emit(page, [callbackUrl(state, "github")]);
    await page.locator('[data-view="chat"]').waitFor();
    const completed = await calls(page, "auth_oauth_complete");
    expect(completed.map((call) => call.args)).toEqual([
      { gatewayUrl: env.gateway.httpUrl, state, provider: "github", pollingToken: "poll-1" },
    ]);
    expect(await flow(page)).toEqual({ listeners: 0, timers: 0 });
    await page.close();
  });

  it("a callback for the other provider fails with the mismatch", async () => {
    const page = await openSignIn({ shell: true });
    const state = await startProvider(page, "Continue with GitHub");
    await emit(page, [callbackUrl(state, "google")]);
    await expect
      .poll(() => errorLine(page).textContent())
      .toBe("OAuth provider mismatch: expected github, got google");
    expect(await calls(page, "auth_oauth_complete")).toEqual([]);
    expect(await flow(page)).toEqual({ listeners: 0, timers: 0 });
    await page.getByRole("button", { name: "Continue with GitHub" }).waitFor();
    await page.close();
  });

  it("times out after five minutes", async () => {
    const page = await env.browser.context.newPage();
    await page.clock.install();
    await openSignIn({ shell: true }, page);
    await startProvider(page, "Continue with Google");
    await page.clock.fastForward(299_000);
    expect(await errorLine(page).count()).toBe(0);
    await page.clock.fastForward(1_000);
    await expect
      .poll(() => errorLine(page).textContent())
      .toBe("OAuth timed out. Please try again.");
    expect(await flow(page)).toEqual({ listeners: 0, timers: 0 });
    await page.close();
  });

  it("a browser that cannot be opened leaves no timer and no subscription behind", async () => {
    const page = await openSignIn({ shell: true, openerFails: "xdg-open not found" });
    await page.getByRole("button", { name: "Continue with GitHub" }).click();
    await expect
      .poll(() => errorLine(page).textContent())
      .toBe("Could not open the browser: xdg-open not found");
    expect(await flow(page)).toEqual({ listeners: 0, timers: 0 });
    await page.close();
  });
});
