// The shell's end-to-end checks. Run through run-e2e.sh (Xvfb, a private session bus).
import { createServer } from "node:http";

import { check, inPage, options, runScenario, saveScreenshot, screenshotScreen, withApp } from "./scenario.mjs";

const APP = "app://localhost";
const SCREEN = { width: 1920, height: 1080 };

// A page of another origin, framed by ours: it tries the message handler the way an attacker
// would (it cannot know the launch token) and reports back to its parent.
function startFrameServer() {
  const page = `<!doctype html><script>
    (async () => {
      const result = { hasBridge: typeof window.__QV_NATIVE__ !== "undefined" };
      try { result.parentBridge = typeof parent.__QV_NATIVE__; } catch (e) { result.parentBridge = "blocked"; }
      const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qv;
      result.hasHandler = !!handler;
      if (handler) {
        try {
          const message = JSON.stringify({ cmd: "plugin:app|version", args: {}, token: "guessed" });
          result.value = await handler.postMessage(message);
          result.outcome = "resolved";
        } catch (error) {
          result.outcome = "rejected";
          result.error = String(error && error.message || error);
        }
      } else {
        result.outcome = "no handler";
      }
      parent.postMessage(result, "*");
    })();
  </script>`;
  const server = createServer((_, response) => {
    response.writeHead(200, { "content-type": "text/html" });
    response.end(page);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function checkMainWindow(session, frameUrl) {
  const rect = await session.rect();
  check("window opens at 1280x820", rect.width === 1280 && rect.height === 820, rect);
  check("window is centred", rect.x === (SCREEN.width - 1280) / 2 && rect.y === (SCREEN.height - 820) / 2, rect);
  const loaded = await inPage(session, `({
    module: document.documentElement.dataset.moduleLoaded,
    background: getComputedStyle(document.body).backgroundColor,
    label: window.__QV_NATIVE__ && window.__QV_NATIVE__.label })`);
  check("module script loads from the packed table", loaded.module === "yes", loaded);
  check("style sheet loads from the packed table", loaded.background === "rgb(15, 15, 15)", loaded);
  check("bridge is installed in window main", loaded.label === "main", loaded);
  const inline = await inPage(session, "window.__e2e.inlineProbe()");
  check("an injected inline script is refused by the CSP", !inline.injectedRan && inline.violations.length > 0, inline);
  check("the packed page's own inline script runs (hashed)", inline.packedInlineRan, inline);
  const route = await inPage(session, "window.__e2e.fetchText('/mobile-preview?x=1')");
  check("/mobile-preview?x=1 serves the entry page", route.status === 200 && route.text.includes('data-entry="fixture"') && route.type === "text/html", route.type);
  const unknown = await inPage(session, "window.__e2e.fetchText('/assets/index-Missing9.js')");
  check("an unknown asset serves the entry page", unknown.text.includes('data-entry="fixture"'), unknown.type);
  const version = await inPage(session, "window.__e2e.call('plugin:app|version')");
  check("a page call reaches native code and returns a value", version.value === "0.1.20", version);
  const size = await inPage(session, "window.__e2e.call('plugin:window|inner_size')");
  check("the page sees its window's inner size", size.value?.width === 1280 && size.value?.height === 820, size);
  const unknownCommand = await inPage(session, "window.__e2e.call('no_such_command', { a: 1 })");
  check("an unknown command is rejected", unknownCommand.error === "Command no_such_command not found", unknownCommand);
  const wrongType = await inPage(session, "window.__e2e.call('plugin:event|emit', { event: 5 })");
  check("a wrongly typed argument is rejected",
    wrongType.outcome === "rejected" && wrongType.error.includes("invalid type: integer `5`, expected a string"), wrongType);
  const afterWrongType = await inPage(session, "window.__e2e.call('plugin:app|version')");
  check("the app keeps answering after that call", afterWrongType.value === "0.1.20", afterWrongType);
  const store = await inPage(session, "window.__e2e.call('plugin:store|get', { key: 'x' })");
  check("a store command passes window main's permission set", store.outcome === "rejected" && !store.error.includes("not allowed"), store);
  const framed = await inPage(session, "window.__e2e.frameProbe(args[0])", frameUrl);
  check("a cross-origin frame gets no bridge", framed.hasBridge === false && framed.parentBridge === "blocked", framed);
  check("a call from a cross-origin frame is refused", framed.outcome !== "resolved", framed);
  await saveScreenshot(session, "main");
  await session.setRect({ width: 500, height: 300 });
  const shrunk = await session.rect();
  check("window cannot be resized below 720x480", shrunk.width >= 720 && shrunk.height >= 480, shrunk);
  await session.setRect({ width: 1280, height: 820 });
}

async function checkMobilePreviewWindow(session, mainHandle) {
  await inPage(session, "(window.__pings = [], window.__QV_NATIVE__.listen('e2e-ping', (e) => window.__pings.push(e.payload)), true)");
  const { handle } = await session.newWindow();
  await session.switchTo(handle);
  await session.navigate(`${APP}/mobile-preview?x=1`);
  const page = await inPage(session, `({ path: location.pathname + location.search,
    module: document.documentElement.dataset.moduleLoaded, label: window.__QV_NATIVE__.label })`);
  check("window mobile-preview loads the entry page for /mobile-preview?x=1", page.module === "yes" && page.label === "mobile-preview", page);
  const store = await inPage(session, "window.__e2e.call('plugin:store|get', { key: 'x' })");
  check("a store command is refused in window mobile-preview", store.error === 'Command plugin:store|get is not allowed in window "mobile-preview"', store);
  const dialog = await inPage(session, "window.__e2e.call('plugin:dialog|open', {})");
  check("a dialog command is refused in window mobile-preview", dialog.outcome === "rejected" && dialog.error.includes("not allowed"), dialog);
  const title = await inPage(session, "window.__e2e.call('plugin:window|title')");
  check("a window command is allowed in window mobile-preview", title.value === "Mobile Preview", title);
  const emitted = await inPage(session, "window.__e2e.call('plugin:event|emit', { event: 'e2e-ping', payload: { n: 1 } })");
  check("a page emits a global event", emitted.outcome === "resolved", emitted);
  await saveScreenshot(session, "mobile-preview");
  await session.switchTo(mainHandle);
  // Delivery crosses windows through the main loop: wait for it rather than for a fixed time.
  const pings = await inPage(session, `new Promise((resolve) => {
    const deadline = Date.now() + 5000;
    const poll = () => (window.__pings?.length || Date.now() > deadline ? resolve(window.__pings) : setTimeout(poll, 25));
    poll();
  })`);
  check("the event reaches the other window's listener", JSON.stringify(pings) === '[{"n":1}]', pings);
}

const frameServer = await startFrameServer();
await runScenario("shell", async () => {
  try {
    await withApp(async (session) => {
      await checkMainWindow(session, `http://127.0.0.1:${frameServer.address().port}/frame.html`);
      await checkMobilePreviewWindow(session, await session.handle());
      screenshotScreen("screen");
      console.log(`screenshots in ${options.out}`);
    });
  } finally {
    frameServer.close();
  }
});
