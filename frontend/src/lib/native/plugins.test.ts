import { afterEach, describe, expect, it } from "vitest";
import { ask, confirm, message, open, save } from "./dialog";
import { error, info } from "./log";
import { isPermissionGranted, sendNotification } from "./notification";
import { installNativeDouble, uninstallNativeDouble } from "./testing";

afterEach(() => uninstallNativeDouble());

describe("plugin commands", () => {
  it("logs with the level's number and an optional location", async () => {
    const double = installNativeDouble();
    double.handle("plugin:log|log", () => null);
    await info("ready");
    await error("failed", "App.tsx");
    expect(double.calls).toEqual([
      { cmd: "plugin:log|log", args: { level: 3, message: "ready" } },
      { cmd: "plugin:log|log", args: { level: 5, message: "failed", location: "App.tsx" } },
    ]);
  });

  it("asks dialogs with the buttons each function stands for", async () => {
    const double = installNativeDouble();
    double.handle("plugin:dialog|message", (args) => args.buttons !== "ok_cancel");
    double.handle("plugin:dialog|open", (args) => (args.multiple ? ["/a", "/b"] : "/a"));
    double.handle("plugin:dialog|save", () => null);
    await message("Saved", { kind: "info" });
    expect(await ask("Sign out?", { title: "Sign out" })).toBe(true);
    expect(await confirm("Delete?", { okLabel: "Delete" })).toBe(false);
    expect(await open({ directory: true })).toBe("/a");
    expect(await open({ multiple: true })).toEqual(["/a", "/b"]);
    expect(await save({ defaultPath: "/tmp/notes.md" })).toBeNull();
    expect(double.calls.slice(0, 3).map((call) => call.args)).toEqual([
      { message: "Saved", kind: "info", buttons: "ok" },
      { message: "Sign out?", title: "Sign out", buttons: "yes_no" },
      { message: "Delete?", okLabel: "Delete", buttons: "ok_cancel" },
    ]);
  });

  it("passes the notification service's failure on", async () => {
    const double = installNativeDouble();
    double.handle("plugin:notification|is_permission_granted", () => true);
    double.handle("plugin:notification|notify", () => {
      throw new Error("no notification service");
    });
    expect(await isPermissionGranted()).toBe(true);
    await expect(sendNotification({ title: "Done" })).rejects.toBe("no notification service");
  });
});
