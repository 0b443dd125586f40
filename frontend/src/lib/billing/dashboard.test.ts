import { afterEach, describe, expect, it, vi } from "vitest";
import { installNativeDouble, uninstallNativeDouble } from "../native/testing";
import { dashboardPage, openWebAddress, portalTarget } from "./dashboard";

const BASE = "https://dash.example";
const BILLING = "https://dash.example/dashboard/billing";

afterEach(() => {
  uninstallNativeDouble();
  vi.restoreAllMocks();
});

describe("portal address", () => {
  it.each<[string, unknown, string]>([
    [
      "an https portal",
      "https://billing.example.test/portal/x?s=1",
      "https://billing.example.test/portal/x?s=1",
    ],
    ["an http portal", "http://127.0.0.1:8080/portal", "http://127.0.0.1:8080/portal"],
    ["spaces around it", "  https://billing.example.test/p  ", "https://billing.example.test/p"],
    ["an empty address", "", BILLING],
    ["no address", undefined, BILLING],
    ["a javascript: address", "javascript:alert(document.cookie)", BILLING],
    ["a file: address", "file:///etc/passwd", BILLING],
    ["a data: address", "data:text/html,<script>alert(1)</script>", BILLING],
    ["a relative path", "/portal/x", BILLING],
    ["not a text", { url: "https://x.test" }, BILLING],
  ])("%s opens %j", (_name, address, opened) => {
    expect(portalTarget(address, BASE)).toBe(opened);
  });

  it("builds the dashboard pages on its host", () => {
    expect(dashboardPage("/dashboard/plans", "https://dash.example/")).toBe(
      "https://dash.example/dashboard/plans",
    );
  });
});

describe("opening a web address", () => {
  it("hands it to the shell's opener", async () => {
    const double = installNativeDouble();
    double.handle("plugin:opener|open_url", () => null);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openWebAddress("https://billing.example.test/p");
    expect(double.calls).toEqual([
      { cmd: "plugin:opener|open_url", args: { url: "https://billing.example.test/p" } },
    ]);
    expect(open).not.toHaveBeenCalled();
  });

  it("falls back to a new window without opener or referrer when the opener fails", async () => {
    const double = installNativeDouble();
    double.handle("plugin:opener|open_url", () => {
      throw new Error("not allowed");
    });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openWebAddress("https://billing.example.test/p");
    expect(open).toHaveBeenCalledWith(
      "https://billing.example.test/p",
      "_blank",
      "noopener,noreferrer",
    );
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", ""])(
    "opens %j nowhere, not even in a new window",
    async (address) => {
      const double = installNativeDouble();
      const open = vi.spyOn(window, "open").mockReturnValue(null);
      await openWebAddress(address);
      expect(double.calls).toEqual([]);
      expect(open).not.toHaveBeenCalled();
    },
  );
});
