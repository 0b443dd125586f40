import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterNextFrame } from "./after-next-frame";

/** The frame callbacks the page asked for, run only when the test draws a frame. */
let frameCallbacks: FrameRequestCallback[];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  frameCallbacks = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    frameCallbacks.push(callback);
    return frameCallbacks.length;
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function drawFrame(): void {
  for (const callback of frameCallbacks.splice(0)) callback(performance.now());
}

/** Starts a wait and tells whether it is over yet. */
function track(): () => boolean {
  let done = false;
  void afterNextFrame().then(() => {
    done = true;
  });
  return () => done;
}

describe("afterNextFrame", () => {
  it("waits for the frame and the drawing that follows its callbacks", async () => {
    const done = track();
    await vi.advanceTimersByTimeAsync(50);
    expect(done()).toBe(false);
    drawFrame();
    expect(done()).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(done()).toBe(true);
  });

  it("ends after a short wait in a window that draws no frames", async () => {
    const done = track();
    await vi.advanceTimersByTimeAsync(99);
    expect(done()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done()).toBe(true);
  });
});
