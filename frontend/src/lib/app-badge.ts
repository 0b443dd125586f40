// The dock badge: counts assistant replies finished while the window is in the background and
// clears when the window gains focus. One count per page, changed only on the page's event loop.
import { getCurrentWindow, invoke, isNative } from "./native";

let focused = typeof document !== "undefined" && document.hasFocus();
let unread = 0;

function showCount(count: number): void {
  if (!isNative()) return;
  // The core logs a badge it cannot set; the page has nothing to add.
  invoke("system_set_badge_count", { count: count > 0 ? count : null }).catch(() => undefined);
}

export function setAppBadgeFocused(flag: boolean): void {
  focused = flag;
  if (flag && unread !== 0) {
    unread = 0;
    showCount(0);
  }
}

/** Called for every finished assistant reply. */
export function recordBackgroundChatNotification(): void {
  if (focused) return;
  unread += 1;
  showCount(unread);
}

function applyDocumentFocus(): () => void {
  setAppBadgeFocused(typeof document !== "undefined" && document.hasFocus());
  return () => undefined;
}

/**
 * Follows the window's focus; resolves with the function that stops following. Outside the
 * desktop shell, or when the window cannot be asked, the document's focus is applied once.
 */
export async function initializeAppBadgeFocusTracking(): Promise<() => void> {
  if (!isNative()) return applyDocumentFocus();
  try {
    const window = getCurrentWindow();
    setAppBadgeFocused(await window.isFocused());
    return await window.onFocusChanged(setAppBadgeFocused);
  } catch {
    // Without the window's focus events the document's own focus stands in.
    return applyDocumentFocus();
  }
}

/** Forgets the count and focus (tests only). */
export function resetAppBadgeForTests(isFocused: boolean): void {
  focused = isFocused;
  unread = 0;
}
