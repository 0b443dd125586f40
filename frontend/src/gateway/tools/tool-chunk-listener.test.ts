import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCommandStore } from "../../stores/command-store";
import { installNativeDouble, type NativeDouble } from "../../lib/native/testing";
import {
  parseToolChunkEvent,
  resetToolChunkListener,
  setupToolChunkListener,
} from "./tool-chunk-listener";

let native: NativeDouble;

beforeEach(() => {
  native = installNativeDouble();
  useCommandStore.getState().reset();
  useCommandStore.getState().start({ requestId: "r1", tool: "execute_command", command: "ls" });
});
afterEach(() => resetToolChunkListener());

describe("tool-chunk events", () => {
  it.each([
    [{ requestId: "r1", stream: "stdout", data: "x" }, true],
    [{ requestId: "r1", stream: "stderr", data: "" }, true],
    [{ requestId: "r1", stream: "both", data: "x" }, false],
    [{ requestId: "r1", stream: "stdout" }, false],
    [{ requestId: "", stream: "stdout", data: "x" }, false],
    ["text", false],
    [null, false],
  ])("%j parses: %s", (payload, parses) => {
    expect(parseToolChunkEvent(payload) !== null).toBe(parses);
  });

  it("subscribes once however often it is set up, and again after the end", async () => {
    const subscribe = vi.fn(() => Promise.resolve(() => undefined));
    const [first, second] = await Promise.all([
      setupToolChunkListener({ subscribe }),
      setupToolChunkListener({ subscribe }),
    ]);
    expect(first).toBe(second);
    expect(subscribe).toHaveBeenCalledTimes(1);
    first();
    await setupToolChunkListener({ subscribe });
    expect(subscribe).toHaveBeenCalledTimes(2);
  });

  it("appends the core's events to the run of their requestId", async () => {
    await setupToolChunkListener();
    native.emitEvent("tool-chunk", { data: "one\n", requestId: "r1", stream: "stdout" });
    native.emitEvent("tool-chunk", { data: "oops", requestId: "r1", stream: "stderr" });
    native.emitEvent("tool-chunk", { data: "two\n", requestId: "r1", stream: "stdout" });
    native.emitEvent("tool-chunk", { data: "lost", requestId: "r2", stream: "stdout" });
    native.emitEvent("tool-chunk", { data: "bad", requestId: "r1", stream: "both" });
    expect(useCommandStore.getState().runs).toEqual([
      expect.objectContaining({ requestId: "r1", stdout: "one\ntwo\n", stderr: "oops" }),
    ]);
  });
});
