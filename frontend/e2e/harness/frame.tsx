// The page's real root under the bridge's test double, signed in as a test user: what the
// browser tests drive. The test passes its set-up as window.__QV_HARNESS__ before the page loads.
import { App } from "../../src/App";
import { installStoreDouble } from "../../src/lib/native/store-testing";
import { installNativeDouble } from "../../src/lib/native/testing";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function Thrower(): never {
  throw new Error("forced render error");
}

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const double = installNativeDouble();
  const store = installStoreDouble(double, setup.files ?? {});
  double.handle("plugin:window|is_focused", () => true);
  double.handle("system_target_triple", () => setup.platformKey ?? "linux-x86_64");
  double.handle("system_set_badge_count", () => null);
  double.handle("plugin:opener|open_url", () => null);
  window.__QV_DOUBLE__ = {
    files: () => Object.fromEntries(store.files),
    calls: () => double.calls,
  };
  renderSignedIn(setup.failRender === true ? <Thrower /> : <App auth={null} />);
}

start();
