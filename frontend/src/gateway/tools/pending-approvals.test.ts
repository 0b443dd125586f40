import { afterEach, describe, expect, it, vi } from "vitest";
import { resetWorkspaceScopedDesktopState } from "../../stores/runtime-reset";
import {
  hasPendingApproval,
  registerPendingApproval,
  resolveToolApproval,
} from "./pending-approvals";

afterEach(() => vi.useRealTimers());

const entry = (requestId: string, resolve = vi.fn(), timer?: ReturnType<typeof setTimeout>) => ({
  requestId,
  tool: "create_file",
  args: {},
  resolve,
  ...(timer === undefined ? {} : { timer }),
});

describe("locally held approvals", () => {
  it("decides a held approval once, and nothing for an unknown one", () => {
    vi.useFakeTimers();
    const expired = vi.fn();
    const resolve = vi.fn();
    registerPendingApproval(entry("r1", resolve, setTimeout(expired, 1_000)));
    expect(resolveToolApproval("r2", "approve")).toBe(false);
    expect(resolveToolApproval("r1", "reject")).toBe(true);
    expect(resolveToolApproval("r1", "approve")).toBe(false);
    vi.advanceTimersByTime(1_000);
    expect(resolve.mock.calls).toEqual([["reject"]]);
    expect(expired).not.toHaveBeenCalled();
  });

  it("replaces an approval of the same id, and all go with the workspace", () => {
    const first = vi.fn();
    const second = vi.fn();
    registerPendingApproval(entry("r1", first));
    registerPendingApproval(entry("r1", second));
    resolveToolApproval("r1", "approve");
    expect([first.mock.calls, second.mock.calls]).toEqual([[], [["approve"]]]);

    registerPendingApproval(entry("r3"));
    resetWorkspaceScopedDesktopState();
    expect(hasPendingApproval("r3")).toBe(false);
  });
});
