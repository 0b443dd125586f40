// What the TODO view asks for: a scan of the open workspace, shared with the gateway when the
// session is ready, and fix requests the gateway runs in a conversation of its own. Every
// outcome lands on the TODO store's error line; the last good list stays.
import { outboundMessage } from "@quorvantel/shared";
import { afterNextFrame } from "../lib/after-next-frame";
import { failureText } from "../lib/failure-text";
import { sendGatewayMessage } from "./send";
import { workspaceIdOf, workspacePathOf } from "./workspace-identity";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { useTodoStore } from "../stores/todo-store";
import { workspaceScanTodos } from "../lib/workspace-commands";
import { enrichTodoItem } from "../lib/todos/todo-items";

export const TODO_TEXTS = {
  scanNoWorkspace: "Open a workspace folder before scanning TODOs.",
  scanGatewayDown:
    "Workspace scanned locally, but Gateway is disconnected. Reconnect and scan again to sync.",
  scanRuntimeDown:
    "Workspace scanned locally, but Desktop runtime is not ready. Reconnect and scan again to sync.",
  fixNoWorkspace: "Open a workspace folder before requesting a TODO fix.",
  fixGatewayDown: "Gateway is disconnected. Reconnect before requesting a TODO fix.",
  fixRuntimeDown: "Desktop runtime is not ready. Reconnect before requesting a TODO fix.",
} as const;

/** Why nothing can go to the gateway now, or null when it can. */
function notReady(gatewayDown: string, runtimeDown: string): string | null {
  const { status, runtimeState } = useConnectionStore.getState();
  if (status !== "connected") return gatewayDown;
  return runtimeState === "ready" ? null : runtimeDown;
}

const reason = (error: unknown) => failureText(error, String(error));

export async function scanWorkspaceTodos(): Promise<void> {
  const store = useTodoStore.getState();
  const { workspace } = useSessionStore.getState();
  const path = workspacePathOf(workspace);
  const workspaceId = workspaceIdOf(workspace);
  if (path === null || workspaceId === null) {
    store.setError(TODO_TEXTS.scanNoWorkspace);
    return;
  }
  store.setError(null);
  store.setScanning(true);
  store.setSyncing(false);
  let result;
  try {
    result = await workspaceScanTodos(path);
  } catch (error) {
    store.setScanning(false);
    store.setSyncing(false);
    store.setError(`Workspace scan failed: ${reason(error)}`);
    return;
  }
  store.replaceAll(workspaceId, result.todos.map(enrichTodoItem), result.summary);
  const refusal = notReady(TODO_TEXTS.scanGatewayDown, TODO_TEXTS.scanRuntimeDown);
  if (refusal !== null) {
    store.setError(refusal);
    return;
  }
  store.setSyncing(true);
  // A few thousand items make a megabyte of JSON: the list shows before it is written.
  await afterNextFrame();
  try {
    // The items go as the scanner answered them: the local ids and guesses stay on this page.
    const data = { workspaceId, todos: result.todos, summary: result.summary };
    await sendGatewayMessage(outboundMessage("todo.sync", data));
  } catch (error) {
    store.setError(`Could not sync TODOs to gateway: ${reason(error)}`);
  } finally {
    store.setSyncing(false);
  }
}

export async function requestTodoFix(todoId: string): Promise<void> {
  const store = useTodoStore.getState();
  const workspaceId = workspaceIdOf(useSessionStore.getState().workspace);
  const refusal =
    workspaceId === null
      ? TODO_TEXTS.fixNoWorkspace
      : notReady(TODO_TEXTS.fixGatewayDown, TODO_TEXTS.fixRuntimeDown);
  if (refusal !== null) {
    store.setError(refusal);
    return;
  }
  store.startFix(todoId, null);
  store.setError(null);
  try {
    await sendGatewayMessage(outboundMessage("todo.fixRequest", { todoId, workspaceId }));
  } catch (error) {
    store.completeFix(todoId, null);
    store.setError(`Could not start TODO fix: ${reason(error)}`);
  }
}

export async function cancelTodoFix(): Promise<void> {
  const store = useTodoStore.getState();
  const conversationId = store.activeFixConversationId;
  if (conversationId === null) return;
  try {
    await sendGatewayMessage(outboundMessage("todo.fixCancel", { conversationId }));
  } catch (error) {
    store.setError(`Could not cancel TODO fix: ${reason(error)}`);
    return;
  }
  store.completeFix(null, conversationId);
}
