// The control API's chat endpoints: a streamed reply, and a conversation request and a remote
// command that each answer with the desktop's reply.
import {
  requestConversations,
  runMobileCommand,
  streamReply,
  type ConversationRequestType,
  type StreamReplyOptions,
} from "./chat-replies.js";
import { scriptChatReplies, type ChatScript, type ScriptedReply } from "./chat-script.js";
import {
  BadControlRequest,
  optionalNumber,
  optionalObject,
  optionalPositive,
  requiredString,
} from "./control-input.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";
import type { RouteReply } from "./routes.js";

function optionalText(body: JsonObject, key: string): string | undefined {
  const value = body[key];
  if (value !== undefined && typeof value !== "string") {
    throw new BadControlRequest(`"${key}" must be a string`);
  }
  return value;
}

function texts(body: JsonObject, key: string): string[] {
  const value = body[key];
  if (!Array.isArray(value) || !value.every((item) => typeof item === "string")) {
    throw new BadControlRequest(`"${key}" must be an array of strings`);
  }
  return value;
}

function defined<T extends JsonObject>(record: T): Partial<T> {
  return Object.fromEntries(
    Object.entries(record).filter(([, value]) => value !== undefined),
  ) as Partial<T>;
}

/** POST stream-reply: {chunks, messageId?, conversationId?, model?, completion?, error?, connection?}. */
export function streamReplyEndpoint(gateway: FakeGateway, body: JsonObject): RouteReply {
  const error = body.error;
  if (error !== undefined && !isObject(error)) {
    throw new BadControlRequest('"error" must be an object');
  }
  const options: StreamReplyOptions = {
    chunks: texts(body, "chunks"),
    ...defined({
      messageId: optionalText(body, "messageId"),
      conversationId: optionalText(body, "conversationId"),
      model: optionalText(body, "model"),
      connection: optionalNumber(body, "connection"),
    }),
    ...(body.completion === undefined ? {} : { completion: optionalObject(body, "completion") }),
    ...(error === undefined ? {} : { error }),
  };
  return { body: { messageId: streamReply(gateway, options) } };
}

const REQUEST_TYPES: readonly string[] = ["get_conversation_history", "get_conversation"];

/** POST conversation-request: {type, data?, requestId?, connection?, timeoutMs?}; answers its reply's data. */
export async function conversationRequestEndpoint(
  gateway: FakeGateway,
  body: JsonObject,
): Promise<RouteReply> {
  const type = body.type;
  if (typeof type !== "string" || !REQUEST_TYPES.includes(type)) {
    throw new BadControlRequest(`"type" must be one of ${REQUEST_TYPES.join(", ")}`);
  }
  const answer = await requestConversations(gateway, {
    type: type as ConversationRequestType,
    data: optionalObject(body, "data"),
    ...defined({
      requestId: optionalText(body, "requestId"),
      connection: optionalNumber(body, "connection"),
      timeoutMs: optionalPositive(body, "timeoutMs"),
    }),
  });
  return { body: answer };
}

const scripts = new WeakMap<FakeGateway, ChatScript>();

function scriptedReply(value: unknown, at: number): ScriptedReply {
  if (!isObject(value)) throw new BadControlRequest(`"replies[${String(at)}]" must be an object`);
  const hold = value.hold;
  if (hold !== undefined && hold !== "open" && hold !== "silent") {
    throw new BadControlRequest('"hold" must be "open" or "silent"');
  }
  const held: ScriptedReply["hold"] = hold;
  const error = value.error;
  if (error !== undefined && !isObject(error)) {
    throw new BadControlRequest('"error" must be an object');
  }
  return {
    chunks: texts(value, "chunks"),
    ...defined({
      delayMs: optionalNumber(value, "delayMs"),
      chunkIntervalMs: optionalPositive(value, "chunkIntervalMs"),
      hold: held,
    }),
    ...(value.completion === undefined ? {} : { completion: optionalObject(value, "completion") }),
    ...(error === undefined ? {} : { error }),
  };
}

/** POST chat-script: {replies}; the script answers the turns from now on, replacing any other. */
export function chatScriptEndpoint(gateway: FakeGateway, body: JsonObject): RouteReply {
  const replies = body.replies;
  if (!Array.isArray(replies)) throw new BadControlRequest('"replies" must be an array');
  const parsed = replies.map(scriptedReply);
  scripts.get(gateway)?.stop();
  scripts.set(gateway, scriptChatReplies(gateway, parsed));
  return { body: { ok: true } };
}

function currentScript(gateway: FakeGateway): ChatScript {
  const script = scripts.get(gateway);
  if (script === undefined) throw new BadControlRequest("no chat script is set");
  return script;
}

/** POST chat-script-finish: {turn}; sends what the held reply of that turn still owes. */
export function chatScriptFinishEndpoint(gateway: FakeGateway, body: JsonObject): RouteReply {
  const turn = optionalNumber(body, "turn");
  if (turn === undefined) throw new BadControlRequest('"turn" must be an integer');
  return { body: { finished: currentScript(gateway).finish(turn) } };
}

/** GET chat-turns: the data of every turn the script has answered. */
export function chatTurnsEndpoint(gateway: FakeGateway): RouteReply {
  return { body: currentScript(gateway).turns };
}

/** POST mobile-command: {command, workspaceId, requestId?, conversationId?, targetSession?, connection?, timeoutMs?}. */
export async function mobileCommandEndpoint(
  gateway: FakeGateway,
  body: JsonObject,
): Promise<RouteReply> {
  const answer = await runMobileCommand(gateway, {
    command: requiredString(body, "command"),
    workspaceId: requiredString(body, "workspaceId"),
    ...defined({
      requestId: optionalText(body, "requestId"),
      conversationId: optionalText(body, "conversationId"),
      targetSession: optionalText(body, "targetSession"),
      connection: optionalNumber(body, "connection"),
      timeoutMs: optionalPositive(body, "timeoutMs"),
    }),
  });
  return { body: answer };
}
