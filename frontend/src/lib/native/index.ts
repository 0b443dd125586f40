// The only module of the page that knows how native code is reached. Everything else imports
// these typed functions.
export { invoke, Channel, type InvokeArgs } from "./core";
export {
  listen,
  once,
  emit,
  emitTo,
  type EventCallback,
  type NativeEvent,
  type UnlistenFn,
} from "./event";
export {
  getCurrentWindow,
  type AppWindow,
  type DragDropEvent,
  type LogicalPosition,
  type LogicalSize,
} from "./window";
export { isDesktopShell, isNative } from "./transport";
export * as dialog from "./dialog";
export * as logger from "./log";
export * as notification from "./notification";
export * as deepLink from "./deep-link";
export { openUrl } from "./opener";
