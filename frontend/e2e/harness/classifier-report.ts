// The reply and intent tables run in the page's own engine (the real window's WebKit), with what
// that engine's Turkish lower-casing makes of each text: the reason every text is matched in its
// plain lower-cased form too.
import { classifyAgentIntent } from "../../src/lib/chat-intent/agent-intent";
import { classifyApprovalReply } from "../../src/lib/chat-intent/approval-reply";
import {
  AGENT_INTENT_CASES,
  APPROVAL_REPLY_CASES,
} from "../../src/lib/chat-intent/classifier-cases";
import { turkishLowerCase } from "../../src/lib/chat-intent/lower-case";

export interface ClassifierMismatch {
  table: "approval" | "intent";
  text: string;
  expected: string | null;
  got: string | null;
}

export interface ClassifierReport {
  cases: number;
  mismatches: ClassifierMismatch[];
  /** The engine's own Turkish lower-casing ("tr") of each case text. */
  engineTurkish: Record<string, string>;
  /** Texts the page's Turkish rule lower-cases unlike the engine's. */
  turkishDisagrees: string[];
}

export function classifierReport(): ClassifierReport {
  const mismatches: ClassifierMismatch[] = [];
  for (const [text, expected] of APPROVAL_REPLY_CASES) {
    const got = classifyApprovalReply(text);
    if (got !== expected) mismatches.push({ table: "approval", text, expected, got });
  }
  for (const [text, count, expected] of AGENT_INTENT_CASES) {
    const got = classifyAgentIntent(
      text,
      Array.from({ length: count }, (_, id) => ({ id })),
    );
    if (got !== expected) mismatches.push({ table: "intent", text, expected, got });
  }
  const texts = [...APPROVAL_REPLY_CASES, ...AGENT_INTENT_CASES].map(([text]) => text);
  const engineTurkish = Object.fromEntries(
    texts.map((text) => [text, text.toLocaleLowerCase("tr")]),
  );
  return {
    cases: texts.length,
    mismatches,
    engineTurkish,
    turkishDisagrees: texts.filter((text) => turkishLowerCase(text) !== engineTurkish[text]),
  };
}
