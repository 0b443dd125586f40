import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createNativeDouble,
  installNativeDouble,
  uninstallNativeDouble,
} from "../lib/native/testing";
import { useSessionStore } from "../stores/session-store";
import {
  APPLY_CONFIRMATION_MS,
  NO_WORKSPACE_ERROR,
  useApplyCodeBlock,
} from "./use-apply-code-block";

let double = createNativeDouble();
const toolCalls = () => double.calls.filter((call) => call.cmd === "exec_tool");

beforeEach(() => {
  double = installNativeDouble(createNativeDouble());
  useSessionStore.setState({ workspace: { path: "/home/dev/site", name: "site" } });
});
afterEach(() => {
  uninstallNativeDouble();
  useSessionStore.setState({ workspace: null });
  vi.useRealTimers();
});

async function apply(fileName = "src/a.ts", content = "export const a = 1;") {
  const hook = renderHook(() => useApplyCodeBlock());
  let result: boolean | undefined;
  await act(async () => {
    result = await hook.result.current.applyToFile(fileName, content);
  });
  return { hook, result };
}

describe("useApplyCodeBlock", () => {
  it("writes through create_file in the open workspace, then shows Applied for a while", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    double.handle("exec_tool", () => ({ success: true, result: { path: "src/a.ts", size: 19 } }));
    const { hook, result } = await apply();
    expect(result).toBe(true);
    expect(toolCalls().map((call) => call.args)).toEqual([
      {
        workspace: "/home/dev/site",
        name: "create_file",
        args: {
          path: "src/a.ts",
          content: "export const a = 1;",
          overwrite: true,
          createDirectories: true,
        },
        requestId: "",
      },
    ]);
    expect(hook.result.current).toMatchObject({ state: "applied", error: null, canApply: true });
    act(() => {
      vi.advanceTimersByTime(APPLY_CONFIRMATION_MS - 1);
    });
    expect(hook.result.current.state).toBe("applied");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(hook.result.current.state).toBe("idle");
  });

  it.each([
    [
      "the tool's refusal",
      () => ({ success: false, error: "path escapes workspace" }),
      "path escapes workspace",
    ],
    ["a refusal without text", () => ({ success: false }), "Apply failed"],
    ["a refusal with empty text", () => ({ success: false, error: "" }), "Apply failed"],
    [
      "a rejected call",
      () => {
        throw new Error("Command exec_tool failed");
      },
      "Command exec_tool failed",
    ],
  ])("shows %s as the error and answers false", async (_, handler, error) => {
    double.handle("exec_tool", handler);
    const { hook, result } = await apply();
    expect(result).toBe(false);
    expect(hook.result.current).toMatchObject({ state: "error", error });
    act(() => hook.result.current.reset());
    expect(hook.result.current).toMatchObject({ state: "idle", error: null });
  });

  it("refuses without an open workspace, before calling the core", async () => {
    useSessionStore.setState({ workspace: null });
    const { hook, result } = await apply();
    expect(result).toBe(false);
    expect(hook.result.current).toMatchObject({
      state: "error",
      error: NO_WORKSPACE_ERROR,
      canApply: false,
    });
    expect(toolCalls()).toEqual([]);
  });

  it("is applying while the core works", async () => {
    let finish: (value: unknown) => void = () => undefined;
    double.handle("exec_tool", () => new Promise((resolve) => (finish = resolve)));
    const hook = renderHook(() => useApplyCodeBlock());
    let pending: Promise<boolean> = Promise.resolve(false);
    act(() => {
      pending = hook.result.current.applyToFile("a.ts", "x");
    });
    expect(hook.result.current.state).toBe("applying");
    await act(async () => {
      finish({ success: true });
      await pending;
    });
    expect(hook.result.current.state).toBe("applied");
  });
});
