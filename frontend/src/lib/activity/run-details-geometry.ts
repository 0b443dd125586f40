// Where the run details panel floats and how wide it is: under the activity strip's header,
// right-aligned with it but clear of the window's edge, its width the user's last choice kept
// within what the window allows. Only the width survives a restart (local storage).

export const RUN_DETAILS_WIDTH_KEY = "qv.activity.runDetails.width";
export const DEFAULT_PANEL_WIDTH = 440;
const MIN_PANEL_WIDTH = 320;
const MAX_PANEL_WIDTH = 720;
const WINDOW_MARGIN = 16;
const GAP_BELOW_HEADER = 6;
const ROOM_BELOW_PANEL = 220;
const MIN_PANEL_HEIGHT = 180;

/** Between 320 px and the smaller of 720 px and the window less its two margins. */
export function clampPanelWidth(width: number, windowWidth: number): number {
  const widest = Math.min(MAX_PANEL_WIDTH, windowWidth - 2 * WINDOW_MARGIN);
  return Math.min(Math.max(width, MIN_PANEL_WIDTH), widest);
}

/** The stored width; missing, unreadable or not positive gives the default. */
export function readStoredPanelWidth(storage: Pick<Storage, "getItem"> | undefined): number {
  let width = Number.NaN;
  try {
    const stored = storage?.getItem(RUN_DETAILS_WIDTH_KEY);
    if (typeof stored === "string") width = Number.parseInt(stored, 10);
  } catch {
    // An unreadable storage gives the default.
  }
  return Number.isFinite(width) && width > 0 ? width : DEFAULT_PANEL_WIDTH;
}

export function writeStoredPanelWidth(
  storage: Pick<Storage, "setItem"> | undefined,
  width: number,
): void {
  try {
    storage?.setItem(RUN_DETAILS_WIDTH_KEY, String(Math.round(width)));
  } catch {
    // A full or refused storage only costs the width at the next start.
  }
}

export interface PanelPlacement {
  top: number;
  /** Distance of the panel's right edge from the window's right edge. */
  right: number;
  maxHeight: number;
}

export function placePanel(
  header: { bottom: number; right: number },
  window: { width: number; height: number },
): PanelPlacement {
  const top = header.bottom + GAP_BELOW_HEADER;
  return {
    top,
    right: Math.max(WINDOW_MARGIN, window.width - header.right),
    maxHeight: Math.max(MIN_PANEL_HEIGHT, window.height - top - ROOM_BELOW_PANEL),
  };
}

/** The width after dragging the left edge from `startX` to `x`: moving left widens it. */
export function draggedPanelWidth(
  startWidth: number,
  startX: number,
  x: number,
  windowWidth: number,
): number {
  return clampPanelWidth(startWidth + (startX - x), windowWidth);
}
