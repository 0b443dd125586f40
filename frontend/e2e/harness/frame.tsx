// The page's real root under the bridge's test double, signed in as a test user: what the
// browser tests drive. The test passes its set-up as window.__QV_HARNESS__ before the page loads.
import { App } from "../../src/App";
import { installFrameDouble } from "./frame-double";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function Thrower(): never {
  throw new Error("forced render error");
}

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const { double } = installFrameDouble(setup);
  double.handle("plugin:opener|open_url", () => null);
  renderSignedIn(setup.failRender === true ? <Thrower /> : <App auth={null} />);
}

start();
