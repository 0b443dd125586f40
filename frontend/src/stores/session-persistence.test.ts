import { afterEach, describe, expect, it, vi } from "vitest";
import { installStoreDouble } from "../lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { CONVERSATIONS_NOT_SAVED, persistSession } from "./session-persistence";
import { useTimelineStore } from "./timeline-store";

afterEach(() => {
  vi.restoreAllMocks();
  uninstallNativeDouble();
});

const notices = () =>
  useTimelineStore.getState().timeline.filter((item) => item.kind === "system-notice");

describe("a failed session save", () => {
  it("is logged every time and shown once, only when it carried the conversations", async () => {
    const store = installStoreDouble(installNativeDouble());
    store.failSave = "prefs.json";
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    useTimelineStore.getState().reset();

    persistSession({ workspace: { path: "/w", name: "w" } });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(1));
    expect(notices()).toEqual([]);

    persistSession({ conversations: [] });
    persistSession({ conversations: [] });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(3));
    expect(notices()).toMatchObject([
      {
        variant: "error",
        text: `${CONVERSATIONS_NOT_SAVED}: failed to write prefs.json`,
      },
    ]);
  });
});
