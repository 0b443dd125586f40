// Where the page's native calls go: the bridge the shell injected, or a test double.

let override: QvNativeBridge | undefined;

function currentBridge(): QvNativeBridge | undefined {
  return override ?? (typeof window !== "undefined" ? window.__QV_NATIVE__ : undefined);
}

/** True when the page runs inside the desktop shell (or a test double is installed). */
export function isNative(): boolean {
  return currentBridge() !== undefined;
}

let shellForTests = false;

/**
 * True only inside the desktop shell itself: its injected bridge is present. A test double
 * does not count unless a test says so, so a page under a double still talks to the gateway
 * directly as a plain browser page would.
 */
export function isDesktopShell(): boolean {
  return shellForTests || (typeof window !== "undefined" && window.__QV_NATIVE__ !== undefined);
}

/** Makes the page behave as inside the desktop shell (tests only). */
export function setDesktopShellForTests(inShell: boolean): void {
  shellForTests = inShell;
}

/** The bridge to native code; throws when the page runs outside the desktop shell. */
export function nativeBridge(): QvNativeBridge {
  const bridge = currentBridge();
  if (bridge === undefined) {
    throw new Error("The native bridge is not available: the page runs outside the desktop app.");
  }
  return bridge;
}

/** Replaces the bridge (tests only); undefined restores the real one. */
export function setNativeBridgeForTests(bridge: QvNativeBridge | undefined): void {
  override = bridge;
}
