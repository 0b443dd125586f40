// Files dragged from the system over the window (only inside the desktop shell), and in-page
// file drops outside the composer kept from opening in the web view.
import { useEffect, useRef } from "react";
import { getCurrentWindow, isNative, type DragDropEvent } from "../lib/native";

export interface WindowDropHandlers {
  /** A drag entered or moves over the window (true), or left it or was dropped (false). */
  onDragging: (over: boolean) => void;
  /** The paths of a drop that carried at least one. */
  onDrop: (paths: string[]) => void;
}

export function useWindowFileDrops(handlers: WindowDropHandlers): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });

  useEffect(() => {
    const keepFromOpening = (event: DragEvent) => {
      if (event.dataTransfer?.types.includes("Files") === true) event.preventDefault();
    };
    window.addEventListener("dragover", keepFromOpening);
    window.addEventListener("drop", keepFromOpening);
    let active = true;
    let unlisten: (() => void) | undefined;
    if (isNative()) {
      const onEvent = (event: DragDropEvent) => {
        if (event.type === "enter" || event.type === "over") latest.current.onDragging(true);
        else latest.current.onDragging(false);
        if (event.type === "drop" && event.paths.length > 0) latest.current.onDrop(event.paths);
      };
      // Without the window's drag events, drops inside the page still work.
      getCurrentWindow()
        .onDragDropEvent(onEvent)
        .then((stop) => {
          if (active) unlisten = stop;
          else stop();
        })
        .catch((error: unknown) => console.warn("window drag events are unavailable", error));
    }
    return () => {
      active = false;
      unlisten?.();
      window.removeEventListener("dragover", keepFromOpening);
      window.removeEventListener("drop", keepFromOpening);
    };
  }, []);
}
