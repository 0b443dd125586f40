// The gateway's TODO messages: its own list, its categories, and the fixes it runs. They carry no
// routing fields and pass no filter.
import {
  coerceTodoCategories,
  coerceTodoItems,
  coerceTodoSummary,
} from "../lib/todos/todo-records";
import { useTodoStore } from "../stores/todo-store";
import { readOptionalString } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";

export const TODO_ERROR_FALLBACK = "Todo operation failed.";

export function handleTodoMessage({ type, record }: RoutedMessage): void {
  const store = useTodoStore.getState();
  const workspaceId = typeof record.workspaceId === "string" ? record.workspaceId : null;
  const todoId = readOptionalString(record, "todoId");
  const conversationId = readOptionalString(record, "conversationId");
  switch (type) {
    case "todo.list":
      store.replaceAll(
        workspaceId,
        coerceTodoItems(record.todos),
        coerceTodoSummary(record.summary),
      );
      store.setError(null);
      return;
    case "todo.categorized":
      store.setCategories(workspaceId, coerceTodoCategories(record.categories));
      return;
    case "todo.fixStarted":
      if (todoId !== null) store.startFix(todoId, conversationId);
      return;
    case "todo.fixComplete":
      store.completeFix(todoId, conversationId);
      return;
    case "todo.error":
      store.setScanning(false);
      store.setSyncing(false);
      store.completeFix(todoId, conversationId);
      store.setError(readOptionalString(record, "message") ?? TODO_ERROR_FALLBACK);
      return;
  }
}
