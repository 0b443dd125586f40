// Where the page's native calls go: the bridge the shell injected, or a test double.

let override: QvNativeBridge | undefined;

function currentBridge(): QvNativeBridge | undefined {
  return override ?? (typeof window !== "undefined" ? window.__QV_NATIVE__ : undefined);
}

/** True when the page runs inside the desktop shell (or a test double is installed). */
export function isNative(): boolean {
  return currentBridge() !== undefined;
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
