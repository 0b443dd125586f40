/// <reference path="../bridge-types.d.ts" />
// The page end of the native bridge. The shell injects it, compiled, into the top frame of the
// application's own pages only, before any page script runs, with the per-launch token and the
// window label filled in. Frames never receive it, so a framed page cannot call native code.
// A classic script: no imports, no top-level await.

(() => {
  const token = "__QV_LAUNCH_TOKEN__";
  const label = "__QV_WINDOW_LABEL__";
  const handler = window.webkit?.messageHandlers?.qv;
  if (window.top !== window || handler === undefined || window.__QV_NATIVE__ !== undefined) {
    return;
  }

  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners = new Map<string, Set<(event: QvNativeEvent) => void>>();
  let nextCallbackId = 1;

  function report(error: unknown): void {
    console.error("native bridge: a page callback failed", error);
  }

  function invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    // WebKit rejects with an Error holding the native error text; callers get the text itself.
    return handler!.postMessage(JSON.stringify({ cmd, args, token })).catch((error: unknown) => {
      throw error instanceof Error ? error.message : error;
    });
  }

  function listen(event: string, listener: (event: QvNativeEvent) => void): () => void {
    let set = listeners.get(event);
    if (set === undefined) {
      set = new Set();
      listeners.set(event, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0 && listeners.get(event) === set) {
        listeners.delete(event);
      }
    };
  }

  function dispatch(entry: QvDelivery): void {
    if (entry[0] === 0) {
      callbacks.get(entry[1])?.(entry[2]);
      return;
    }
    const event: QvNativeEvent = { event: entry[1], payload: entry[2] };
    for (const listener of [...(listeners.get(entry[1]) ?? [])]) {
      try {
        listener(event);
      } catch (error) {
        report(error);
      }
    }
  }

  function deliver(batch: readonly QvDelivery[]): void {
    for (const entry of batch) {
      try {
        dispatch(entry);
      } catch (error) {
        report(error);
      }
    }
  }

  const bridge: QvNativeBridge = Object.freeze({
    label,
    invoke,
    registerCallback(callback: (message: unknown) => void): number {
      const id = nextCallbackId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id: number): void {
      callbacks.delete(id);
    },
    listen,
    deliver,
  });
  Object.defineProperty(window, "__QV_NATIVE__", {
    value: bridge,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
