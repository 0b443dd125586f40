import { App } from "./App";
import { renderPage } from "./app/page-root";
import { setPlatformAttribute } from "./lib/platform";
import { isMobilePreviewPath } from "./app/routes";
import { startCrashReporter } from "./lib/crash-reporter";
import { MobilePreviewRoot } from "./views/MobilePreviewRoot";
import "./styles.css";

// Start-up runs in a function, never as top-level await in this module.
function start(): void {
  startCrashReporter();
  setPlatformAttribute();
  const container = document.getElementById("root");
  if (container === null) throw new Error("the page has no #root element");
  // The mobile preview window has its own root: none of App's sign-in, gateway, badge or
  // hydration effects run there.
  renderPage(container, isMobilePreviewPath(location.pathname) ? <MobilePreviewRoot /> : <App />);
}

start();
