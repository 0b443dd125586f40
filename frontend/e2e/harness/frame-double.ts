// The bridge's test double as every harness page starts it: the store files of the test's
// set-up and the window and system answers the page's frame asks for while it starts. The
// double's calls and the store files are offered to the test on window.__QV_DOUBLE__.
import { installStoreDouble, type StoreDouble } from "../../src/lib/native/store-testing";
import { installNativeDouble, type NativeDouble } from "../../src/lib/native/testing";
import type {} from "./setup";

export function installFrameDouble({
  files = {},
  platformKey = "linux-x86_64",
}: {
  files?: Record<string, Record<string, unknown>> | undefined;
  platformKey?: string | undefined;
}): { double: NativeDouble; store: StoreDouble } {
  const double = installNativeDouble();
  const store = installStoreDouble(double, files);
  double.handle("plugin:window|is_focused", () => true);
  double.handle("system_target_triple", () => platformKey);
  double.handle("system_set_badge_count", () => null);
  window.__QV_DOUBLE__ = {
    files: () => Object.fromEntries(store.files),
    calls: () => double.calls,
  };
  return { double, store };
}
