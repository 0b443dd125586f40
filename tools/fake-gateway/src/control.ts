import { ConnectionError } from "./connections.js";
import {
  chatScriptEndpoint,
  chatScriptFinishEndpoint,
  chatTurnsEndpoint,
  conversationRequestEndpoint,
  mobileCommandEndpoint,
  streamReplyEndpoint,
} from "./chat-control.js";
import type { FakeGateway } from "./gateway.js";
import {
  BadControlRequest,
  optionalBoolean,
  optionalCloseCode,
  optionalNumber,
  optionalPositive,
  optionalObject,
  optionalStringMap,
  outgoingFrame,
  outgoingFrames,
  parseObject,
  requiredBase64,
  requiredString,
} from "./control-input.js";
import { ownRequestId } from "./frames.js";
import type { JsonObject } from "./json.js";
import type { RouteReply, RouteRequest } from "./routes.js";
import { WaitTimeout } from "./waiters.js";

/** Where the control API lives, so a test written in any language can script the gateway. */
export const CONTROL_PREFIX = "/__control/";

type Endpoint = (gateway: FakeGateway, body: JsonObject) => RouteReply | Promise<RouteReply>;

const OK: RouteReply = { body: { ok: true } };

const endpoints: Record<string, Endpoint> = {
  "POST route": (gateway, body) => {
    gateway.route(requiredString(body, "method"), requiredString(body, "path"), {
      status: optionalNumber(body, "status") ?? 200,
      body: body.body,
      headers: optionalStringMap(body, "headers"),
      delayMs: optionalNumber(body, "delayMs"),
    });
    return OK;
  },
  "POST send": (gateway, body) => {
    const frame = outgoingFrame(body.frame, '"frame"');
    const options = {
      connection: optionalNumber(body, "connection"),
      repeat: optionalPositive(body, "repeat"),
    };
    return { body: { sent: gateway.send(frame, options) } };
  },
  "POST request": async (gateway, body) => {
    const frame = outgoingFrame(body.frame, '"frame"');
    if (typeof frame === "string" || ownRequestId(frame) === undefined) {
      throw new BadControlRequest('"frame" must be an object with a non-empty string "requestId"');
    }
    const options = {
      connection: optionalNumber(body, "connection"),
      timeoutMs: optionalPositive(body, "timeoutMs"),
    };
    return { body: { answer: await gateway.request(frame, options) } };
  },
  "POST send-raw": (gateway, body) => {
    const options = {
      connection: optionalNumber(body, "connection"),
      binary: optionalBoolean(body, "binary"),
    };
    return { body: { sent: gateway.sendRaw(requiredBase64(body, "base64"), options) } };
  },
  "POST hold": (gateway, body) => {
    const frame = outgoingFrame(body.frame, '"frame"');
    if (typeof frame === "string") throw new BadControlRequest('"frame" must be an object');
    return { body: { replaySeq: gateway.hold(frame) } };
  },
  "GET handshakes": (gateway) => ({ body: gateway.handshakes }),
  "GET frames": (gateway) => ({ body: gateway.frames }),
  "POST close": (gateway, body) => {
    // Answer at once: a client that is busy waiting for this answer could not finish the
    // closing handshake.
    void gateway.closeConnections(optionalCloseCode(body, "code"));
    return OK;
  },
  "POST reset": (gateway) => {
    gateway.resetConnections();
    return OK;
  },
  "POST drop": (gateway) => {
    gateway.dropConnections();
    return OK;
  },
  "POST pause": (gateway, body) => {
    gateway.pauseReading(optionalPositive(body, "ms") ?? 0);
    return OK;
  },
  "POST script": (gateway, body) => {
    const match = optionalObject(body, "match");
    const type = match.type;
    if (type !== undefined && typeof type !== "string") {
      throw new BadControlRequest('"match.type" must be a string');
    }
    gateway.script({
      match: type === undefined ? {} : { type },
      reply: outgoingFrames(body, "reply"),
    });
    return OK;
  },
  "POST stream-reply": streamReplyEndpoint,
  "POST conversation-request": conversationRequestEndpoint,
  "POST chat-script": chatScriptEndpoint,
  "POST chat-script-finish": chatScriptFinishEndpoint,
  "GET chat-turns": chatTurnsEndpoint,
  "POST mobile-command": mobileCommandEndpoint,
  "POST clear": (gateway) => {
    gateway.clear();
    return OK;
  },
};

export async function answerControl(
  gateway: FakeGateway,
  request: RouteRequest,
): Promise<RouteReply> {
  const name = request.path.slice(CONTROL_PREFIX.length);
  const endpoint = endpoints[`${request.method} ${name}`];
  if (endpoint === undefined) {
    return {
      status: 404,
      body: { error: `no control endpoint ${request.method} ${request.path}` },
    };
  }
  try {
    return await endpoint(gateway, parseObject(request.body));
  } catch (error) {
    if (error instanceof BadControlRequest) return { status: 400, body: { error: error.message } };
    if (error instanceof ConnectionError) return { status: 409, body: { error: error.message } };
    if (error instanceof WaitTimeout) return { status: 504, body: { error: error.message } };
    throw error;
  }
}
