// The page side of the shell's dialog plugin: native file and folder pickers and message
// dialogs, modal to the calling window. (The page's own alert() and confirm() show native
// dialogs too, without this module.)
//
// Native commands called:
//   "plugin:dialog|open" {title?, directory?, multiple?, defaultPath?, filters?: [{name,
//       extensions}]} -> the chosen path, a list of paths when multiple, or null when cancelled.
//   "plugin:dialog|save" {title?, defaultPath?, filters?} -> the chosen path or null.
//   "plugin:dialog|message" {message, title?, kind?: "info" | "warning" | "error",
//       buttons?: "ok" | "ok_cancel" | "yes_no", okLabel?, cancelLabel?} -> true when the user
//       chose OK or Yes, false otherwise.
import { invoke } from "./core";

export interface DialogFilter {
  name: string;
  /** Without the dot: ["png", "jpg"]. */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  /** Pick folders instead of files. */
  directory?: boolean;
  multiple?: boolean;
  /** A folder to start in, or a file to preselect. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  /** A folder to start in, or the suggested file (its folder and name). */
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
  cancelLabel?: string;
}

/** Lets the user pick files or folders; null when cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

/** Lets the user choose where to save a file; null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

type MessageButtons = "ok" | "ok_cancel" | "yes_no";

function showMessage(text: string, options: MessageOptions, buttons: MessageButtons) {
  return invoke<boolean>("plugin:dialog|message", { message: text, ...options, buttons });
}

/** Shows a message with an OK button; resolves once it is closed. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await showMessage(text, options, "ok");
}

/** Asks a yes/no question; true for Yes. */
export function ask(text: string, options: MessageOptions = {}): Promise<boolean> {
  return showMessage(text, options, "yes_no");
}

/** Asks for confirmation with OK and Cancel; true for OK. */
export function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  return showMessage(text, options, "ok_cancel");
}
