import { invoke } from "./core";
import { nativeBridge } from "./transport";

export type NativeEvent<T> = QvNativeEvent<T>;
export type EventCallback<T> = (event: NativeEvent<T>) => void;
export type UnlistenFn = () => void;

/** Listens to an event emitted by native code or by any page; resolves with its remover. */
export function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return Promise.resolve(nativeBridge().listen(event, handler as EventCallback<unknown>));
}

/** Like listen, removed after the first event. */
export function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const unlisten = nativeBridge().listen(event, (received) => {
    unlisten();
    handler(received as NativeEvent<T>);
  });
  return Promise.resolve(unlisten);
}

/** Emits an event to every window's page, this one included. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit", { event, payload });
}

/** Emits an event to the page of one window. */
export async function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit_to", { label, event, payload });
}
