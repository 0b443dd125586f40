import { invoke } from "./core";
import { listen, type UnlistenFn } from "./event";
import { nativeBridge } from "./transport";

export interface LogicalSize {
  width: number;
  height: number;
}

export interface LogicalPosition {
  x: number;
  y: number;
}

/** A drag of files from the system over the window, as the shell reports it. */
export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: LogicalPosition }
  | { type: "over"; paths: string[]; position: LogicalPosition }
  | { type: "drop"; paths: string[]; position: LogicalPosition }
  | { type: "leave"; paths: string[]; position: LogicalPosition };

/** The window this page runs in. */
export interface AppWindow {
  readonly label: string;
  title(): Promise<string>;
  innerSize(): Promise<LogicalSize>;
  outerSize(): Promise<LogicalSize>;
  outerPosition(): Promise<LogicalPosition>;
  isFocused(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  isFullscreen(): Promise<boolean>;
  scaleFactor(): Promise<number>;
  onFocusChanged(handler: (focused: boolean) => void): Promise<UnlistenFn>;
  onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn>;
}

/** The window of the calling page. */
export function getCurrentWindow(): AppWindow {
  const label = nativeBridge().label;
  const query = <T>(command: string) => invoke<T>(`plugin:window|${command}`);
  return {
    label,
    title: () => query<string>("title"),
    innerSize: () => query<LogicalSize>("inner_size"),
    outerSize: () => query<LogicalSize>("outer_size"),
    outerPosition: () => query<LogicalPosition>("outer_position"),
    isFocused: () => query<boolean>("is_focused"),
    isMaximized: () => query<boolean>("is_maximized"),
    isFullscreen: () => query<boolean>("is_fullscreen"),
    scaleFactor: () => query<number>("scale_factor"),
    // Window events reach only the page of their own window.
    onFocusChanged: (handler) =>
      listen<{ focused: boolean }>("window:focus", (event) => handler(event.payload.focused)),
    onDragDropEvent: (handler) =>
      listen<DragDropEvent>("window:drag-drop", (event) => handler(event.payload)),
  };
}
