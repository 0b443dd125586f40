// The page's real root over the bridge the shell injected (so its settings go to the real store
// files), signed in as a test user: what the desktop program's end-to-end check drives.
import { App } from "../../src/App";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function start(): void {
  renderSignedIn(<App />);
  // The WebDriver client waits for this before it drives the page.
  window.__e2e = {};
}

start();
