import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installStoreDouble, type StoreDouble } from "../lib/native/store-testing";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../lib/native/testing";
import { setDesktopShellForTests } from "../lib/native/transport";
import { useAuthStore } from "../stores/auth-store";
import { testUser } from "../stores/auth-testing";
import { rehydrate, signIn, signOut } from "./auth-session";

let double: NativeDouble;
let store: StoreDouble;

/** A command that answers only when the test releases it. */
function held(double: NativeDouble, cmd: string) {
  let release!: (value: unknown) => void;
  let fail!: (error: Error) => void;
  double.handle(
    cmd,
    () =>
      new Promise((resolve, reject) => {
        release = resolve;
        fail = reject;
      }),
  );
  return {
    release: (value: unknown) => release(value),
    fail: (error: Error) => fail(error),
  };
}

const commands = () =>
  double.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith("auth_"));

beforeEach(() => {
  double = installNativeDouble();
  store = installStoreDouble(double, {
    "prefs.json": { accessToken: "old", strongholdSeed: "", keep: 1 },
  });
  setDesktopShellForTests(true);
  double.handle("get_os_locale", () => "en-US");
  double.handle("auth_logout", () => null);
  useAuthStore.getState().reset();
});

afterEach(() => {
  setDesktopShellForTests(false);
  uninstallNativeDouble();
  vi.restoreAllMocks();
});

describe("auth session inside the desktop shell", () => {
  it("signs in, removing what older builds stored", async () => {
    double.handle("auth_login", () => ({ accessToken: "a", user: testUser("alice") }));
    await signIn({ email: "alice@x", password: "pw" });
    expect(useAuthStore.getState()).toMatchObject({ status: "signed_in", accessToken: "a" });
    expect(store.files.get("prefs.json")).toEqual({ keep: 1 });
  });

  it("a failed sign-in leaves no token and no user", async () => {
    double.handle("auth_login", () => {
      throw new Error("Invalid credentials");
    });
    await expect(signIn({ email: "e", password: "p" })).rejects.toThrow("Invalid credentials");
    expect(useAuthStore.getState()).toMatchObject({
      status: "signed_out",
      accessToken: null,
      user: null,
    });
  });

  it("a restore answered after a newer sign-in is dropped and signs nobody out", async () => {
    const refresh = held(double, "auth_refresh");
    double.handle("auth_login", () => ({ accessToken: "new", user: testUser("bob") }));
    double.handle("auth_me", () => testUser("stale"));
    const restoring = rehydrate();
    await vi.waitFor(() => expect(commands()).toContain("auth_refresh"));
    const signingIn = signIn({ email: "bob@x", password: "pw" });
    refresh.release({ accessToken: "stale" });
    await signingIn;
    await restoring;
    expect(useAuthStore.getState()).toMatchObject({ accessToken: "new", user: { id: "bob" } });

    // A failing stale restore ends quietly, without a second logout.
    const second = held(double, "auth_refresh");
    const failing = rehydrate();
    await vi.waitFor(() => expect(commands().filter((c) => c === "auth_refresh")).toHaveLength(2));
    // The logout waits in the auth queue behind the refresh.
    const out = signOut();
    second.fail(new Error("gateway unreachable"));
    await failing;
    await out;
    expect(commands().filter((c) => c === "auth_logout")).toHaveLength(1);
  });

  it("a restore that fails removes the stored session and leaves the page signed out", async () => {
    double.handle("auth_refresh", () => {
      throw new Error("No stored desktop session found");
    });
    await rehydrate();
    expect(useAuthStore.getState().status).toBe("signed_out");
    expect(double.calls.find((c) => c.cmd === "auth_logout")?.args).toEqual({
      gatewayUrl: expect.any(String) as string,
      accessToken: null,
    });
  });

  it("signs out on the page first, even when the logout command fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    useAuthStore.getState().setSession({ accessToken: "tok", user: testUser("alice") });
    const logout = held(double, "auth_logout");
    const out = signOut();
    expect(useAuthStore.getState()).toMatchObject({ status: "signed_out", accessToken: null });
    await vi.waitFor(() => expect(commands()).toContain("auth_logout"));
    logout.fail(new Error("offline"));
    await out;
    expect(double.calls.find((c) => c.cmd === "auth_logout")?.args.accessToken).toBe("tok");
    expect(warn).toHaveBeenCalledWith(
      "desktop logout request failed; local session was still cleared",
      expect.anything(),
    );
  });
});

describe("auth session in a plain browser", () => {
  it("keeps the rotated refresh token in memory only and refuses a session without one", async () => {
    setDesktopShellForTests(false);
    const answers = [
      { accessToken: "a", refreshToken: "r1", user: testUser("alice") },
      { accessToken: "a2", refreshToken: "r2" },
      testUser("alice"),
      { accessToken: "a3", user: testUser("alice") },
    ];
    const bodies: unknown[] = [];
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) => {
      bodies.push(typeof init.body === "string" ? JSON.parse(init.body) : undefined);
      return Promise.resolve(
        new Response(JSON.stringify({ success: true, data: answers.shift() })),
      );
    });
    await signIn({ email: "e", password: "p" });
    await rehydrate();
    expect(bodies[1]).toEqual({ refreshToken: "r1" });
    expect(useAuthStore.getState().accessToken).toBe("a2");
    await expect(signIn({ email: "e", password: "p" })).rejects.toThrow(
      "gateway did not return a refresh token",
    );
    expect(useAuthStore.getState().status).toBe("signed_out");
    expect(double.calls.some((c) => c.cmd.startsWith("auth_"))).toBe(false);
    vi.unstubAllGlobals();
  });
});
