// The signed-in account's usage summary for the settings page: loaded on mount and again for
// every other signed-in user; the previous user's figures are dropped before the new load.
import { useCallback, useEffect, useRef, useState } from "react";
import { GATEWAY_HTTP } from "../config/build-constants";
import { fetchUsageSummary, USAGE_FAILURE_TEXT, type UsageSummary } from "../gateway/usage-api";
import { failureText } from "../lib/failure-text";
import { useAuthStore } from "../stores/auth-store";

export interface UsageSummaryState {
  summary: UsageSummary | undefined;
  loading: boolean;
  error: string | null;
  /** Loads again; the figures shown stay until the new ones arrive, also after a failure. */
  reload: () => void;
}

interface Loaded {
  /** Whose figures these are. */
  userId: string | null;
  summary: UsageSummary | undefined;
  loading: boolean;
  error: string | null;
}

function startingFor(userId: string | null): Loaded {
  return { userId, summary: undefined, loading: userId !== null, error: null };
}

export function useUsageSummary(gatewayUrl: string = GATEWAY_HTTP): UsageSummaryState {
  const userId = useAuthStore((state) => state.user?.id ?? null);
  const [loaded, setLoaded] = useState<Loaded>(() => startingFor(userId));
  // Only the latest load may write: an answer for an earlier user or request is dropped.
  const latest = useRef(0);

  let shown = loaded;
  if (loaded.userId !== userId) {
    shown = startingFor(userId);
    setLoaded(shown);
  }

  const fetchLatest = useCallback(() => {
    const request = ++latest.current;
    fetchUsageSummary(gatewayUrl).then(
      (summary) => {
        if (request !== latest.current) return;
        setLoaded((current) => ({ ...current, summary, loading: false }));
      },
      (failure: unknown) => {
        if (request !== latest.current) return;
        setLoaded((current) => ({
          ...current,
          error: failureText(failure, USAGE_FAILURE_TEXT),
          loading: false,
        }));
      },
    );
  }, [gatewayUrl]);

  useEffect(() => {
    if (userId !== null) fetchLatest();
    return () => {
      latest.current += 1;
    };
  }, [userId, fetchLatest]);

  const reload = useCallback(() => {
    setLoaded((current) => ({ ...current, loading: true, error: null }));
    fetchLatest();
  }, [fetchLatest]);

  return { summary: shown.summary, loading: shown.loading, error: shown.error, reload };
}
