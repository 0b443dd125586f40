// The scripted agent of the demo gateway (./scripts/run): a new session is greeted with a short
// exchange in a conversation of its own, and every chat turn (a remote command's too) is
// answered with a streamed reply; plan-mode and cascade requests run as the plan agent plays them,
// and background agents as the scripted background agents play them.
// The greeting's ids are fixed, so a desktop that already holds it stores nothing twice.
import { randomUUID } from "node:crypto";
import { streamReply } from "./chat-replies.js";
import { ConnectionError } from "./connections.js";
import type { GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import { installBackgroundAgents } from "./background-agents.js";
import { installPlanAgent } from "./plan-agent.js";
import { isObject, type JsonObject } from "./json.js";

const WELCOME_CONVERSATION = "demo-welcome";

/** Pieces of a reply of a few words each, as a model streams them. */
export function replyChunks(text: string): string[] {
  const words = text.split(/(?<= )/);
  const chunks: string[] = [];
  for (let i = 0; i < words.length; i += 3) chunks.push(words.slice(i, i + 3).join(""));
  return chunks;
}

function greet(gateway: FakeGateway, connection: number): void {
  gateway.send(
    {
      type: "user_message",
      data: {
        conversationId: WELCOME_CONVERSATION,
        messageId: "demo-welcome-question",
        message: "What can you do in this demo?",
        timestamp: new Date().toISOString(),
      },
    },
    { connection },
  );
  streamReply(gateway, {
    connection,
    conversationId: WELCOME_CONVERSATION,
    messageId: "demo-welcome-reply",
    chunks: replyChunks(
      "I am the scripted agent of the local demo gateway. My replies stream in piece by piece " +
        "and are kept in this conversation, which you find again in the sidebar.",
    ),
  });
}

const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

function answer(gateway: FakeGateway, connection: number, turn: JsonObject): void {
  const said = typeof turn.message === "string" ? turn.message.trim() : "";
  const conversationId = text(turn.conversationId);
  streamReply(gateway, {
    connection,
    // A reply carries its turn's id: that is how the desktop tells which turn (or which
    // remote command) it answers.
    messageId: text(turn.messageId) ?? text(turn.requestId) ?? randomUUID(),
    ...(conversationId === undefined ? {} : { conversationId }),
    chunks: replyChunks(
      said === ""
        ? "I received an empty turn. Type a question and I will stream a reply."
        : `You said: "${said}". This scripted reply streamed back from the demo gateway.`,
    ),
  });
}

function react(gateway: FakeGateway, connection: number, frame: GatewayFrame & JsonObject): void {
  if (frame.type === "hello" && frame.resuming !== true) greet(gateway, connection);
  else if (frame.type === "ai_chat_stream" && isObject(frame.data)) {
    answer(gateway, connection, frame.data);
  }
}

/** Paced so a person sees a plan's and a flow's steps move one after another. */
const DEMO_STEP_DELAY_MS = 700;
/** A background agent's steps take a little longer, as a real one's do. */
const DEMO_AGENT_DELAY_MS = 1500;

/** Lets the demo agent answer on every connection; returns the undo. */
export function installDemoAgent(gateway: FakeGateway): () => void {
  const plans = installPlanAgent(gateway, { stepDelayMs: DEMO_STEP_DELAY_MS });
  const agents = installBackgroundAgents(gateway, { stepDelayMs: DEMO_AGENT_DELAY_MS });
  const chat = gateway.onFrame(({ connection, frame }) => {
    if (frame === null) return;
    try {
      react(gateway, connection, frame as GatewayFrame & JsonObject);
    } catch (error) {
      // A refused hello closes its connection before the agent speaks.
      if (!(error instanceof ConnectionError)) throw error;
    }
  });
  return () => {
    chat();
    plans.uninstall();
    agents.uninstall();
  };
}
