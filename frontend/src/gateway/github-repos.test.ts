import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAuthStore } from "../stores/auth-store";
import {
  connectGitHubAccount,
  fetchAvailableGitHubRepos,
  fetchGitHubConnectionStatus,
  fetchGitHubConnectStart,
  parseGitHubConnectCallback,
} from "./github-repos";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { setDesktopShellForTests } from "../lib/native/transport";

const USER = { id: "u", email: "e", name: "n", role: "user", plan: "free", planCode: "free" };

function answer(status: number, body: unknown) {
  vi.stubGlobal("fetch", () =>
    Promise.resolve(
      new Response(typeof body === "string" ? body : JSON.stringify(body), { status }),
    ),
  );
}

beforeEach(() => useAuthStore.getState().setSession({ accessToken: "tok", user: USER }));
afterEach(() => {
  vi.unstubAllGlobals();
  useAuthStore.getState().reset();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
});

describe("GitHub gateway calls", () => {
  it.each([
    [401, "", "HTTP 401"],
    [403, { success: false, error: { message: "Not linked" } }, "Not linked"],
    [500, { message: "Broken" }, "Broken"],
    [502, "Bad gateway", "Bad gateway"],
  ])("a %i answer fails with its text", async (status, body, text) => {
    answer(status, body);
    await expect(fetchGitHubConnectionStatus()).rejects.toThrow(text);
  });

  it("needs a signed-in user, and names the gateway it could not reach", async () => {
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("Load failed")));
    await expect(fetchGitHubConnectionStatus()).rejects.toThrow(
      /^Could not reach Gateway at .*\/api\/github\/status\. Load failed\. Check your internet connection or whether gateway\.quorvantel\.com is reachable\.$/,
    );
    useAuthStore.getState().reset();
    await expect(fetchGitHubConnectionStatus()).rejects.toThrow(
      "Sign in before loading GitHub repositories.",
    );
  });

  it("gives repositories without an id one from their GitHub id", async () => {
    answer(200, {
      success: true,
      data: [
        { githubRepoId: 7, name: "a" },
        { id: "r2", githubRepoId: 8 },
      ],
    });
    expect((await fetchAvailableGitHubRepos()).map((repo) => repo.id)).toEqual(["github-7", "r2"]);
  });

  it.each([
    [{ state: "s" }, "Gateway did not return a GitHub connect URL."],
    [
      { url: "https://github.com/login/oauth/authorize" },
      "Gateway did not return a GitHub connect state.",
    ],
    [
      { url: "https://github.com/login/oauth/authorize?scope=repo", state: "s" },
      "GitHub connect is not configured on the server.",
    ],
  ])("refuses the connect start %o", async (data, text) => {
    answer(200, { success: true, data });
    await expect(fetchGitHubConnectStart()).rejects.toThrow(text);
  });
});

describe("GitHub connect callbacks", () => {
  it.each([
    [
      "quorvantel://github-connect?status=connected&state=s&login=ann",
      { status: "connected", state: "s", login: "ann" },
    ],
    ["quorvantel:/github-connect?status=error&state=s", { status: "error", state: "s" }],
    ["quorvantel://github-connect?status=maybe&state=s", undefined],
    ["quorvantel://elsewhere?status=connected&state=s", undefined],
    ["quorvantel://github-connect?status=connected", undefined],
  ])("%s", (url, expected) => {
    expect(parseGitHubConnectCallback(url)).toEqual(expected);
  });

  it("an error callback without a message fails with the general text", async () => {
    const double = installNativeDouble();
    setDesktopShellForTests(true);
    double.handle("plugin:opener|open_url", () => null);
    answer(200, { success: true, data: { url: "https://github.com/x?client_id=1", state: "st" } });
    const connecting = connectGitHubAccount();
    await vi.waitFor(() =>
      expect(double.calls.some((c) => c.cmd === "plugin:opener|open_url")).toBe(true),
    );
    double.emitEvent("deep-link://new-url", [
      "quorvantel://github-connect?status=error&state=other",
      "quorvantel://github-connect?status=error&state=st",
    ]);
    await expect(connecting).rejects.toThrow("GitHub connect failed.");
  });
});
