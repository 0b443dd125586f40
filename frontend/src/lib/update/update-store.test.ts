import { afterEach, describe, expect, it } from "vitest";
import { installStoreDouble } from "../native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../native/testing";
import type { UpdateManifest } from "./manifest";
import { createUpdateStore } from "./update-store";

const manifest = (version: string): UpdateManifest => ({
  version,
  pub_date: "2026-03-01T12:00:00Z",
  notes: "",
  platforms: {},
});
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => uninstallNativeDouble());

describe("update store", () => {
  it("offers a newer version once as a toast and keeps the badge", () => {
    const store = createUpdateStore({ persist: false }).getState();
    store.setManifest(manifest("0.1.21"), "0.1.20");
    expect([store.hasUpdate(), store.shouldShowToast()]).toEqual([true, true]);
    store.markToastShown();
    expect([store.hasUpdate(), store.shouldShowToast()]).toEqual([true, false]);
  });

  it.each([
    ["0.1.20", false],
    ["0.1.20-beta", false],
    ["0.1.19", false],
    ["0.2.0", true],
  ])("a manifest of %s while running 0.1.20 is an update: %s", (version, expected) => {
    const store = createUpdateStore({ persist: false }).getState();
    store.setManifest(manifest(version), "0.1.20");
    expect(store.hasUpdate()).toBe(expected);
  });

  it("hides a skipped version until a newer one, and clears the skip once running it", () => {
    const api = createUpdateStore({ persist: false });
    api.getState().setManifest(manifest("0.1.21"), "0.1.20");
    api.getState().skipVersion("0.1.21");
    expect([api.getState().hasUpdate(), api.getState().shouldShowToast()]).toEqual([false, false]);
    api.getState().setManifest(manifest("0.1.22"), "0.1.20");
    expect([api.getState().hasUpdate(), api.getState().shouldShowToast()]).toEqual([true, true]);
    api.getState().skipVersion("0.1.22");
    api.getState().setManifest(manifest("0.1.22"), "0.1.22");
    expect(api.getState().skippedVersion).toBeNull();
  });

  it("persists its three keys in updates.json and reads them back at creation", async () => {
    const files = installStoreDouble(installNativeDouble());
    const first = createUpdateStore();
    await flush();
    first.getState().setManifest(manifest("0.1.21"), "0.1.20");
    first.getState().markToastShown();
    first.getState().markCheckedAt("2026-03-01T12:00:00.000Z");
    await flush();
    expect(files.files.get("updates.json")).toEqual({
      lastNotifiedVersion: "0.1.21",
      lastCheckedAt: "2026-03-01T12:00:00.000Z",
    });

    // A restart: only the badge is left for the version already announced.
    installStoreDouble(installNativeDouble(), {
      "updates.json": files.files.get("updates.json") ?? {},
    });
    const second = createUpdateStore();
    await flush();
    second.getState().setManifest(manifest("0.1.21"), "0.1.20");
    expect([second.getState().hasUpdate(), second.getState().shouldShowToast()]).toEqual([
      true,
      false,
    ]);
  });

  it("keeps changes made before the stored values arrive, and survives a failing file", async () => {
    const double = installNativeDouble();
    installStoreDouble(double, { "updates.json": { skippedVersion: "0.1.21" } });
    const store = createUpdateStore();
    store.getState().skipVersion("0.1.30");
    await flush();
    expect(store.getState().skippedVersion).toBe("0.1.30");

    installStoreDouble(double).failLoad = "updates.json";
    const failing = createUpdateStore();
    await flush();
    failing.getState().setManifest(manifest("0.1.21"), "0.1.20");
    expect(failing.getState().hasUpdate()).toBe(true);
  });
});
