// @vitest-environment jsdom
import { beforeAll, describe, expect, it, vi } from "vitest";
import { createNativeDouble } from "../testing";

// Classic scripts, not modules: imported by computed names, after the bridge they use exists.
const openerScript = "./plugin-opener";
const notificationScript = "./plugin-notification";
const double = createNativeDouble();
const opened: string[] = [];

beforeAll(async () => {
  double.handle("plugin:opener|open_url", (args) => {
    opened.push(String(args.url));
    return null;
  });
  double.handle("plugin:notification|permission_state", () => "granted");
  double.handle("plugin:notification|notify", (args) => {
    if (args.title === "fail") throw new Error("no notification service");
    return null;
  });
  Object.defineProperty(window, "__QV_NATIVE__", { value: double.bridge });
  // Runs after the page script's document listener: jsdom cannot follow links anyway.
  window.addEventListener("click", (event) => event.preventDefault());
  await import(/* @vite-ignore */ openerScript);
  await import(/* @vite-ignore */ notificationScript);
});

function clickLink(href: string, target: string, init: MouseEventInit = {}): void {
  const link = document.createElement("a");
  link.href = href;
  link.target = target;
  const label = document.createElement("span");
  link.append(label);
  document.body.append(link);
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, ...init });
  label.dispatchEvent(event);
  link.remove();
}

describe("opener page script", () => {
  it("sends new-window clicks on web, mail and phone links to the system", async () => {
    opened.length = 0;
    const cases: [string, string, MouseEventInit][] = [
      ["https://example.com/a", "_blank", {}],
      ["http://example.com/b", "", { ctrlKey: true }],
      ["mailto:someone@example.com", "", { shiftKey: true }],
      ["tel:+15550100", "_blank", {}],
      ["https://example.com/plain", "", {}],
      ["https://example.com/meta", "_blank", { metaKey: true }],
      ["https://example.com/alt", "_blank", { altKey: true }],
      ["https://example.com/middle", "_blank", { button: 1 }],
      ["file:///etc/hosts", "_blank", {}],
      ["javascript:void(0)", "_blank", {}],
    ];
    for (const [href, target, init] of cases) {
      clickLink(href, target, init);
    }
    await Promise.resolve();
    expect(opened).toEqual([
      "https://example.com/a",
      "http://example.com/b",
      "mailto:someone@example.com",
      "tel:+15550100",
    ]);
  });

  it("leaves clicks the page handled itself alone", () => {
    const handled = (event: Event) => event.preventDefault();
    document.body.addEventListener("click", handled);
    opened.length = 0;
    clickLink("https://example.com/handled", "_blank");
    document.body.removeEventListener("click", handled);
    expect(opened).toEqual([]);
  });
});

describe("notification page script", () => {
  it("shows notifications through the plugin and reports failures", async () => {
    await vi.waitFor(() => expect(Notification.permission).toBe("granted"));
    const shown = await new Promise<string>((resolve) => {
      const note = new Notification("Build finished", { body: "12 checks passed" });
      note.onshow = () => resolve("show");
      note.onerror = () => resolve("error");
    });
    expect(shown).toBe("show");
    expect(double.calls.at(-1)).toEqual({
      cmd: "plugin:notification|notify",
      args: { title: "Build finished", body: "12 checks passed" },
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const failed = await new Promise<string>((resolve) => {
      const note = new Notification("fail");
      note.addEventListener("show", () => resolve("show"));
      note.addEventListener("error", () => resolve("error"));
    });
    expect(failed).toBe("error");
  });
});
