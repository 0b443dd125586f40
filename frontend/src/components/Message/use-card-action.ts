// One action at a time for a group of a card's buttons: while one runs the group is disabled
// and the pressed button names what it is doing. The caller learns whether the action went
// through; a failure has already been reported by the action itself (the connection's error
// line), so the card only returns to how it was.
import { useCallback, useRef, useState } from "react";

export interface CardAction<K extends string> {
  /** The action that is running, or null. */
  running: K | null;
  /** Runs the action unless one of the group runs already; answers whether it succeeded. */
  run: (key: K, action: () => Promise<unknown>) => Promise<boolean>;
}

export function useCardAction<K extends string>(): CardAction<K> {
  const [running, setRunning] = useState<K | null>(null);
  const busy = useRef(false);
  const run = useCallback(async (key: K, action: () => Promise<unknown>) => {
    if (busy.current) return false;
    busy.current = true;
    setRunning(key);
    try {
      await action();
      return true;
    } catch {
      // Reported by the action itself (see above).
      return false;
    } finally {
      busy.current = false;
      setRunning(null);
    }
  }, []);
  return { running, run };
}
