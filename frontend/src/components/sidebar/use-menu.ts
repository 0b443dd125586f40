import { useEffect, useRef, useState } from "react";

/**
 * A pop-up menu's open state. It closes on a mouse press outside the element the ref is put on,
 * and on Escape; the caller closes it after a choice.
 */
export function useMenu<T extends HTMLElement>() {
  const [open, setOpen] = useState(false);
  const ref = useRef<T>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (ref.current !== null && !ref.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);
  return {
    open,
    ref,
    toggle: () => setOpen((value) => !value),
    close: () => setOpen(false),
  };
}
