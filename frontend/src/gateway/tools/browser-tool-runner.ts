// The place where the browser automation fills in its runner of browser tools. While it is
// empty the support check refuses browser tools, so none is accepted that cannot run.
import type { ToolCallRequest, ToolCallResponse } from "./tool-call-types";

export type BrowserToolRunner = (
  request: ToolCallRequest,
  workspace: string,
) => Promise<ToolCallResponse>;

let runner: BrowserToolRunner | null = null;

/** Fills the place; returns the undo. */
export function registerBrowserToolRunner(next: BrowserToolRunner): () => void {
  runner = next;
  return () => {
    if (runner === next) runner = null;
  };
}

export function browserToolRunner(): BrowserToolRunner | null {
  return runner;
}
