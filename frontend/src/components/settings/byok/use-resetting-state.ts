import { useState } from "react";

/**
 * State that starts again from `initial` whenever `resetKey` changes (the provider tab, or the
 * stored value a field shows), and otherwise keeps what was set.
 */
export function useResettingState<T>(initial: T, resetKey: string): [T, (value: T) => void] {
  const [state, setState] = useState({ key: resetKey, value: initial });
  if (state.key !== resetKey) {
    setState({ key: resetKey, value: initial });
    return [initial, (value) => setState((current) => ({ ...current, value }))];
  }
  return [state.value, (value) => setState((current) => ({ ...current, value }))];
}
