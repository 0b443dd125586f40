import { afterEach, describe, expect, it } from "vitest";
import {
  initializeAppBadgeFocusTracking,
  recordBackgroundChatNotification,
  resetAppBadgeForTests,
} from "./app-badge";
import { installNativeDouble, uninstallNativeDouble } from "./native/testing";

afterEach(() => uninstallNativeDouble());

function setUp(focused: boolean) {
  resetAppBadgeForTests(true);
  const double = installNativeDouble();
  double.handle("plugin:window|is_focused", () => focused);
  double.handle("system_set_badge_count", () => null);
  const badge = () =>
    double.calls.filter((c) => c.cmd === "system_set_badge_count").map((c) => c.args.count);
  return { double, badge };
}

describe("dock badge", () => {
  it("counts replies finished in the background and clears on focus", async () => {
    const { double, badge } = setUp(false);
    const stop = await initializeAppBadgeFocusTracking();
    for (let i = 0; i < 3; i++) recordBackgroundChatNotification();
    expect(badge()).toEqual([1, 2, 3]);
    double.emitEvent("window:focus", { focused: true });
    expect(badge()).toEqual([1, 2, 3, null]);
    recordBackgroundChatNotification();
    expect(badge()).toHaveLength(4);
    stop();
    double.emitEvent("window:focus", { focused: false });
    recordBackgroundChatNotification();
    expect(badge()).toHaveLength(4);
  });

  it("ignores a failing badge command", async () => {
    const { double } = setUp(false);
    double.handle("system_set_badge_count", () => {
      throw new Error("no launcher");
    });
    await initializeAppBadgeFocusTracking();
    expect(() => recordBackgroundChatNotification()).not.toThrow();
  });

  it("falls back to the document's focus when the window cannot be asked", async () => {
    const { double, badge } = setUp(false);
    double.handle("plugin:window|is_focused", () => {
      throw new Error("gone");
    });
    resetAppBadgeForTests(false);
    await initializeAppBadgeFocusTracking();
    recordBackgroundChatNotification();
    expect(badge()).toEqual(document.hasFocus() ? [] : [1]);
  });
});
