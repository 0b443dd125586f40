import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installNativeDouble, sentFrames, type NativeDouble } from "../lib/native/testing";
import { useConductorStore } from "../stores/conductor-store";
import { useConnectionStore } from "../stores/connection-store";
import { useConductorSavings } from "./use-conductor-savings";

let native: NativeDouble;

const requested = () => sentFrames(native).map((frame) => frame.data);

beforeEach(() => {
  native = installNativeDouble();
  native.handle("ws_send", () => null);
  useConductorStore.getState().reset();
  useConnectionStore.getState().reset();
});
afterEach(cleanup);

describe("savings requests", () => {
  it("asks once the conductor is on and the session ready, and again for a new window", () => {
    const { rerender } = renderHook(({ days }) => useConductorSavings(days), {
      initialProps: { days: 7 as 7 | 30 },
    });
    act(() => useConductorStore.getState().setPreferences({ enabled: true }));
    expect(requested()).toEqual([]);
    act(() => useConnectionStore.getState().setRuntimeState("ready"));
    expect(requested()).toEqual([{ windowDays: 7 }]);
    expect(useConductorStore.getState().savingsLoading).toBe(true);
    rerender({ days: 30 });
    expect(requested()).toEqual([{ windowDays: 7 }, { windowDays: 30 }]);
  });

  it("asks nothing while the conductor is off", () => {
    useConnectionStore.getState().setRuntimeState("ready");
    renderHook(() => useConductorSavings(7));
    expect(requested()).toEqual([]);
  });

  it("ends the loading when the request cannot be sent", async () => {
    native.handle("ws_send", () => {
      throw new Error("not connected");
    });
    useConnectionStore.getState().setRuntimeState("ready");
    useConductorStore.getState().setPreferences({ enabled: true });
    renderHook(() => useConductorSavings(7));
    await waitFor(() => expect(useConductorStore.getState().savingsLoading).toBe(false));
    expect(native.calls.filter((call) => call.cmd === "ws_send")).toHaveLength(1);
  });
});
