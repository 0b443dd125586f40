// @vitest-environment jsdom
import { beforeAll, describe, expect, it, vi } from "vitest";

// The injected bridge is a classic script; importing it runs it against this window.
const postMessage = vi.fn((message: string) => {
  const { cmd } = JSON.parse(message) as { cmd: string };
  return cmd === "fail" ? Promise.reject(new Error("Command fail not found")) : Promise.resolve(message);
});

beforeAll(async () => {
  window.webkit = { messageHandlers: { qv: { postMessage } } };
  await import("./bridge");
});

describe("injected bridge", () => {
  it("installs a frozen, non-writable bridge with its window label", () => {
    const bridge = window.__QV_NATIVE__!;
    expect(bridge.label).toBe("__QV_WINDOW_LABEL__");
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(Object.getOwnPropertyDescriptor(window, "__QV_NATIVE__")?.writable).toBe(false);
  });

  it("sends the command, arguments and launch token as one JSON text", async () => {
    const sent = (await window.__QV_NATIVE__!.invoke("echo", { a: 1 })) as string;
    expect(JSON.parse(sent)).toEqual({ cmd: "echo", args: { a: 1 }, token: "__QV_LAUNCH_TOKEN__" });
  });

  it("rejects with the native error text, not an Error", async () => {
    await expect(window.__QV_NATIVE__!.invoke("fail")).rejects.toBe("Command fail not found");
  });

  it("delivers a batch in order and survives a throwing callback", () => {
    const bridge = window.__QV_NATIVE__!;
    const seen: unknown[] = [];
    const id = bridge.registerCallback((message) => {
      if (message === "boom") throw new Error("boom");
      seen.push(message);
    });
    const unlisten = bridge.listen("e", (event) => seen.push(event));
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.deliver([[0, id, 1], [0, id, "boom"], [1, "e", { x: 1 }], [0, id, 2], [0, 999, 3]]);
    expect(seen).toEqual([1, { event: "e", payload: { x: 1 } }, 2]);
    unlisten();
    bridge.unregisterCallback(id);
    bridge.deliver([[0, id, 4], [1, "e", null]]);
    expect(seen).toHaveLength(3);
  });
});
