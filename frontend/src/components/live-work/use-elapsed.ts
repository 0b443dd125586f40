// The time a turn has been running, redrawn every second while the view shows it.
import { useEffect, useState } from "react";
import { formatElapsed } from "../../lib/work-trailer/work-time";

const TICK_MS = 1000;

export function useElapsed(startedAt: number): string {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), TICK_MS);
    return () => window.clearInterval(timer);
  }, []);
  return formatElapsed(startedAt, now);
}
