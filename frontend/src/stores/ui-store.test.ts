import { afterEach, describe, expect, it } from "vitest";
import { installStoreDouble } from "../lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { SIDEBAR_COLLAPSED_KEY, useUIStore } from "./ui-store";

afterEach(() => {
  uninstallNativeDouble();
  useUIStore.setState({ sidebarCollapsed: false, hydrated: false });
});

describe("sidebar flag", () => {
  it("is read back from prefs.json", async () => {
    installStoreDouble(installNativeDouble(), { "prefs.json": { [SIDEBAR_COLLAPSED_KEY]: true } });
    await useUIStore.getState().hydrate();
    expect(useUIStore.getState().sidebarCollapsed).toBe(true);
  });

  it("keeps a toggle made while the saved flag is still being read", async () => {
    installStoreDouble(installNativeDouble(), { "prefs.json": { [SIDEBAR_COLLAPSED_KEY]: false } });
    const reading = useUIStore.getState().hydrate();
    useUIStore.getState().toggleSidebar();
    await reading;
    expect(useUIStore.getState().sidebarCollapsed).toBe(true);
  });
});
