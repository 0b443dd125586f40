// eslint-disable-next-line @typescript-eslint/triple-slash-reference
/// <reference path="../bridge-types.d.ts" />
// The opener plugin's page script: links meant for a new window (target "_blank", or any link
// clicked with Ctrl or Shift) open in the system's handler instead of the web view, for the
// protocols the opener may open. Injected after the bridge; a classic script.

(() => {
  const found = window.__QV_NATIVE__;
  if (found === undefined) {
    return;
  }
  const bridge: QvNativeBridge = found;
  const systemProtocols = new Set(["http:", "https:", "mailto:", "tel:"]);

  function linkOf(event: MouseEvent): HTMLAnchorElement | undefined {
    for (const target of event.composedPath()) {
      if (target instanceof HTMLAnchorElement) {
        return target;
      }
    }
    return undefined;
  }

  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const link = linkOf(event);
    if (link === undefined || link.href === "") {
      return;
    }
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) {
      return;
    }
    let url: URL;
    try {
      url = new URL(link.href);
    } catch {
      // Not an address: the web view handles the click itself.
      return;
    }
    if (!systemProtocols.has(url.protocol)) {
      return;
    }
    event.preventDefault();
    bridge.invoke("plugin:opener|open_url", { url: url.href }).catch((error: unknown) => {
      console.error("opener: the system could not open", url.href, error);
    });
  });
})();
