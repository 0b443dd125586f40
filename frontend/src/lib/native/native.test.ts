// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";

import { Channel, emit, getCurrentWindow, invoke, isNative, listen, once } from "./index";
import { createNativeDouble, installNativeDouble, uninstallNativeDouble } from "./testing";

afterEach(() => uninstallNativeDouble());

describe("native bridge module with its test double", () => {
  it("answers commands and rejects unknown ones with the native text", async () => {
    const double = installNativeDouble();
    double.handle("echo", (args) => ({ got: args.value }));
    double.handle("broken", () => {
      throw new Error("invalid args `path` for command `broken`: missing field");
    });
    await expect(invoke("echo", { value: 7 })).resolves.toEqual({ got: 7 });
    await expect(invoke("nope")).rejects.toBe("Command nope not found");
    await expect(invoke("broken")).rejects.toBe(
      "invalid args `path` for command `broken`: missing field",
    );
    expect(double.calls.map((call) => call.cmd)).toEqual(["echo", "nope", "broken"]);
  });

  it("passes a channel as its wire form and delivers its messages in order", async () => {
    const double = installNativeDouble();
    const received: unknown[] = [];
    const channel = new Channel<number>((message) => received.push(message));
    double.handle("stream", (args) => {
      for (const n of [1, 2, 3]) double.sendToChannel(args.onEvent, n);
      return null;
    });
    await invoke("stream", { onEvent: channel });
    expect(double.calls[0]?.args.onEvent).toBe(`__CHANNEL__:${channel.id}`);
    expect(received).toEqual([1, 2, 3]);
    channel.close();
    double.sendToChannel(`__CHANNEL__:${channel.id}`, 4);
    expect(received).toEqual([1, 2, 3]);
  });

  it("routes events to listeners until they unlisten, and once fires once", async () => {
    const double = installNativeDouble();
    const seen: string[] = [];
    const unlisten = await listen<string>("tool-chunk", (event) => seen.push(event.payload));
    await once<string>("tool-chunk", (event) => seen.push(`once:${event.payload}`));
    double.emitEvent("tool-chunk", "a");
    await emit("tool-chunk", "b");
    unlisten();
    double.emitEvent("tool-chunk", "c");
    expect(seen).toEqual(["a", "once:a", "b"]);
  });

  it("knows its window and forwards window queries", async () => {
    const double = installNativeDouble(createNativeDouble({ label: "mobile-preview" }));
    double.handle("plugin:window|inner_size", () => ({ width: 1280, height: 820 }));
    const window = getCurrentWindow();
    expect(window.label).toBe("mobile-preview");
    await expect(window.innerSize()).resolves.toEqual({ width: 1280, height: 820 });
    const focus: boolean[] = [];
    await window.onFocusChanged((focused) => focus.push(focused));
    double.emitEvent("window:focus", { focused: false });
    expect(focus).toEqual([false]);
  });

  it("reports when the page runs outside the desktop app", () => {
    expect(isNative()).toBe(false);
    expect(() => invoke("echo")).toThrow(/outside the desktop app/);
  });
});
