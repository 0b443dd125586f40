import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeDouble, sentFrames, type NativeDouble } from "../lib/native/testing";
import { useConductorStore } from "../stores/conductor-store";
import { ESTIMATE_DELAY_MS, useConductorPreflight } from "./use-conductor-preflight";

let native: NativeDouble;

const sent = () => sentFrames(native);

function mount(conversationId = "conv-1") {
  return renderHook(({ id }) => useConductorPreflight(id), {
    initialProps: { id: conversationId },
  });
}

const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  native = installNativeDouble();
  native.handle("ws_send", () => null);
  useConductorStore.getState().reset();
  useConductorStore.getState().setPreferences({ enabled: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the background estimate", () => {
  it("sends nothing for four characters", async () => {
    const { result } = mount();
    result.current("  abcd  ");
    await wait(ESTIMATE_DELAY_MS * 2);
    expect(sent()).toEqual([]);
  });

  it("sends the prompt as typed 1.5 s after five characters", async () => {
    const { result } = mount();
    result.current(" abcde");
    await wait(ESTIMATE_DELAY_MS - 1);
    expect(sent()).toEqual([]);
    await wait(1);
    expect(sent()).toEqual([
      {
        type: "ai.preflight.estimate.request",
        data: { conversationId: "conv-1", prompt: " abcde" },
      },
    ]);
  });

  it("sends one request 1.5 s after the last of continuous typing", async () => {
    const { result } = mount();
    for (const prompt of ["hello", "hello w", "hello wo", "hello wor"]) {
      result.current(prompt);
      await wait(ESTIMATE_DELAY_MS / 2);
    }
    expect(sent()).toEqual([]);
    await wait(ESTIMATE_DELAY_MS / 2);
    expect(sent().map((frame) => frame.data)).toEqual([
      { conversationId: "conv-1", prompt: "hello wor" },
    ]);
  });

  it("sends nothing once the conversation changes within the delay", async () => {
    const { result, rerender } = mount("conv-1");
    result.current("a long enough prompt");
    await wait(ESTIMATE_DELAY_MS / 2);
    rerender({ id: "conv-2" });
    await wait(ESTIMATE_DELAY_MS * 2);
    expect(sent()).toEqual([]);
  });

  it.each([
    ["background estimation", { backgroundEstimation: false }],
    ["the conductor", { enabled: false }],
  ])("sends nothing once %s is switched off within the delay", async (_case, off) => {
    const { result } = mount();
    result.current("a long enough prompt");
    await wait(ESTIMATE_DELAY_MS / 2);
    act(() => useConductorStore.getState().setPreferences(off));
    await wait(ESTIMATE_DELAY_MS * 2);
    expect(sent()).toEqual([]);
  });

  it("sends no draft while the conductor is off", async () => {
    useConductorStore.getState().reset();
    const { result } = mount();
    result.current("a long enough prompt");
    await wait(ESTIMATE_DELAY_MS * 2);
    expect(sent()).toEqual([]);
  });

  it("sends nothing after the input bar unmounts", async () => {
    const { result, unmount } = mount();
    result.current("a long enough prompt");
    unmount();
    await wait(ESTIMATE_DELAY_MS * 2);
    expect(sent()).toEqual([]);
  });
});
