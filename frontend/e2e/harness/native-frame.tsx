// The page's real root over the bridge the shell injected (so its settings go to the real store
// files): what the desktop program's end-to-end check drives. Signed in as a test user, or with
// "?signed-out" as a new user meets it, whose sign-in goes to the gateway named by "?gateway=".
import { App } from "../../src/App";
import { byokControls } from "./byok-controls";
import type {} from "./setup";
import { mountPage, renderSignedIn } from "./signed-in";

function start(): void {
  if (new URLSearchParams(window.location.search).has("signed-out")) {
    mountPage(<App />);
  } else {
    renderSignedIn(<App auth={null} />);
  }
  // The WebDriver client waits for this before it drives the page.
  window.__e2e = { byok: byokControls() };
}

start();
