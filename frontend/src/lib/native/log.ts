// The page side of the shell's logging plugin: records go to the shell's text log (standard
// output and the product's log file) under the target "webview" or "webview:<location>".
//
// Native command called:
//   "plugin:log|log" {level: 1 (trace) .. 5 (error), message: "<text>", location?: "<where>"}
//       -> null once the record is written.
import { invoke } from "./core";

export type LogLevel = "trace" | "debug" | "info" | "warn" | "error";

const levelNumbers: Record<LogLevel, number> = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 };

/** Writes one record to the shell's log. */
export async function log(level: LogLevel, message: string, location?: string): Promise<void> {
  await invoke("plugin:log|log", { level: levelNumbers[level], message, location });
}

export const trace = (message: string, location?: string) => log("trace", message, location);
export const debug = (message: string, location?: string) => log("debug", message, location);
export const info = (message: string, location?: string) => log("info", message, location);
export const warn = (message: string, location?: string) => log("warn", message, location);
export const error = (message: string, location?: string) => log("error", message, location);
