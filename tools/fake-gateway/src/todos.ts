// The gateway's side of the TODO snapshot: it keeps the items each workspace syncs, answers a
// sync with its categories, and runs a fix for one item in a conversation of its own.
import type { GatewayFrame } from "@quorvantel/shared";
import type { OutgoingFrame } from "./frames.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export interface TodoSync {
  workspaceId: string;
  todos: JsonObject[];
  summary: unknown;
}

export interface TodoBook {
  /** Every todo.sync received, in order. */
  readonly syncs: TodoSync[];
  /** Fix requests received, by todo id, with the conversation each was given. */
  readonly fixes: Map<string, string>;
  /** Ends an item's fix as the gateway reports it. */
  completeFix(todoId: string): GatewayFrame;
}

function text(data: JsonObject, key: string): string {
  const value = data[key];
  return typeof value === "string" ? value : "";
}

/** The gateway's categories: one per marker, each item given the gateway's own id. */
function categorise(workspaceId: string, todos: readonly JsonObject[]): JsonObject {
  const categories: Record<string, JsonObject[]> = {};
  todos.forEach((todo, index) => {
    const name = text(todo, "type").toLowerCase() || "other";
    (categories[name] ??= []).push({ ...todo, id: `${workspaceId}#${index + 1}` });
  });
  return categories;
}

function error(message: string, extra: JsonObject = {}): OutgoingFrame[] {
  return [{ type: "todo.error", data: { message, ...extra } }];
}

/** Answers todo.sync, todo.fixRequest and todo.fixCancel on the socket they came on. */
export function installTodos(gateway: FakeGateway): TodoBook {
  const syncs: TodoSync[] = [];
  const fixes = new Map<string, string>();
  let nextConversation = 1;
  const bodyOf = (frame: GatewayFrame) => (isObject(frame.data) ? frame.data : {});

  gateway.script({
    match: { type: "todo.sync" },
    reply: (frame) => {
      const data = bodyOf(frame);
      const workspaceId = text(data, "workspaceId");
      if (workspaceId === "" || !Array.isArray(data.todos)) {
        return error("todo.sync needs a workspaceId and a todos list");
      }
      const todos = data.todos.filter(isObject);
      syncs.push({ workspaceId, todos, summary: data.summary });
      return [
        {
          type: "todo.categorized",
          data: { workspaceId, categories: categorise(workspaceId, todos) },
        },
      ];
    },
  });
  gateway.script({
    match: { type: "todo.fixRequest" },
    reply: (frame) => {
      const data = bodyOf(frame);
      const todoId = text(data, "todoId");
      if (todoId === "" || text(data, "workspaceId") === "") {
        return error("todo.fixRequest needs a todoId and a workspaceId", { todoId });
      }
      const conversationId = `todo-fix-${nextConversation++}`;
      fixes.set(todoId, conversationId);
      return [{ type: "todo.fixStarted", data: { todoId, conversationId } }];
    },
  });
  gateway.script({
    match: { type: "todo.fixCancel" },
    reply: (frame) => {
      const conversationId = text(bodyOf(frame), "conversationId");
      for (const [todoId, conversation] of fixes) {
        if (conversation === conversationId) fixes.delete(todoId);
      }
      return [{ type: "todo.fixComplete", data: { conversationId } }];
    },
  });

  return {
    syncs,
    fixes,
    completeFix: (todoId) => {
      const conversationId = fixes.get(todoId) ?? "";
      fixes.delete(todoId);
      return { type: "todo.fixComplete", data: { todoId, conversationId } };
    },
  };
}
