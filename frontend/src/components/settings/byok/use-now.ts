import { useEffect, useState } from "react";

/** How often the shown ages of model tests move on. */
const TICK_MS = 15_000;

/** The current time, renewed every few seconds while mounted, for "tested 2m ago" texts. */
export function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}
