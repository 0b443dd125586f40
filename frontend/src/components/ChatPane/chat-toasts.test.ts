import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { chatToasts, useChatToasts } from "./chat-toasts";

const OFFLINE = { title: "Desktop offline", detail: "Not connected.", tone: "error" } as const;

describe("toasts", () => {
  it("the banner is the runtime toast; an error alert adds last-error closing after 8 s", () => {
    expect(chatToasts(OFFLINE, "boom")).toEqual([
      { id: "runtime", key: "Desktop offline", ...OFFLINE },
      {
        id: "last-error",
        key: "boom",
        title: "Something went wrong",
        detail: "boom",
        tone: "error",
        autoCloseMs: 8000,
      },
    ]);
    expect(chatToasts(null, null)).toEqual([]);
  });

  it("a closed error stays closed for that error only: another one, or the same back, shows", () => {
    const initialProps: { error: string | null } = { error: "first" };
    const { result, rerender } = renderHook(({ error }) => useChatToasts(chatToasts(null, error)), {
      initialProps,
    });
    const shownIds = () => result.current.shown.map((toast) => toast.key);
    expect(shownIds()).toEqual(["first"]);
    const [first] = result.current.shown;
    if (first === undefined) throw new Error("no toast");
    act(() => result.current.dismiss(first));
    expect(shownIds()).toEqual([]);
    rerender({ error: "first" });
    expect(shownIds()).toEqual([]);
    rerender({ error: "second" });
    expect(shownIds()).toEqual(["second"]);
    const [second] = result.current.shown;
    if (second === undefined) throw new Error("no toast");
    act(() => result.current.dismiss(second));
    rerender({ error: null });
    rerender({ error: "second" });
    expect(shownIds()).toEqual(["second"]);
  });
});
