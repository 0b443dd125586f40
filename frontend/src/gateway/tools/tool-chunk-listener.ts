// Live output of the agent's shell commands: the core emits each piece as a "tool-chunk" event
// keyed by the tool call's requestId, and the command store appends it to that run (and the
// conversation's card of the call, when it waited for approval).
import { isObject } from "../../lib/json";
import { listen, type UnlistenFn } from "../../lib/native";
import { appendToolApprovalOutput } from "./tool-approval-items";
import { useCommandStore, type CommandStream } from "../../stores/command-store";

export interface ToolChunkEvent {
  requestId: string;
  stream: CommandStream;
  data: string;
}

export interface ToolChunkListenerDeps {
  subscribe?: (handler: (payload: unknown) => void) => Promise<UnlistenFn>;
  apply?: (event: ToolChunkEvent) => void;
}

export function parseToolChunkEvent(value: unknown): ToolChunkEvent | null {
  if (!isObject(value)) return null;
  const { requestId, stream, data } = value;
  if (typeof requestId !== "string" || requestId === "") return null;
  if (stream !== "stdout" && stream !== "stderr") return null;
  if (typeof data !== "string") return null;
  return { requestId, stream, data };
}

function applyToRuns({ requestId, stream, data }: ToolChunkEvent): void {
  if (data === "") return;
  useCommandStore.getState().appendOutput(requestId, stream, data);
  appendToolApprovalOutput(requestId, stream, data);
}

const subscribeToEvents = (handler: (payload: unknown) => void) =>
  listen<unknown>("tool-chunk", (event) => handler(event.payload));

/** The subscription of the page, shared by every caller until it is ended. */
let active: Promise<UnlistenFn> | null = null;

/**
 * Subscribes once per page, however often it is called (every connection calls it); answers
 * the function that ends the subscription, after which a later call subscribes again.
 */
export function setupToolChunkListener(deps: ToolChunkListenerDeps = {}): Promise<UnlistenFn> {
  if (active !== null) return active;
  const subscribe = deps.subscribe ?? subscribeToEvents;
  const apply = deps.apply ?? applyToRuns;
  const subscription = subscribe((payload) => {
    const event = parseToolChunkEvent(payload);
    if (event !== null) apply(event);
  });
  const current: Promise<UnlistenFn> = subscription.then(
    (unlisten) => () => {
      unlisten();
      if (active === current) active = null;
    },
    (error: unknown) => {
      // A later call may try again.
      if (active === current) active = null;
      throw error;
    },
  );
  active = current;
  return current;
}

export async function resetToolChunkListener(): Promise<void> {
  const current = active;
  active = null;
  if (current === null) return;
  // A subscription that never started has nothing to undo.
  const unsubscribe = await current.catch(() => null);
  unsubscribe?.();
}
