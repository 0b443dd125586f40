// Reply and intent cases shared by the unit tests and the real-window check, so both engines
// are held to the same answers (the page's engine lower-cases and matches words itself).
import type { AgentIntent } from "./agent-intent";
import type { ApprovalReply } from "./approval-reply";

export const APPROVAL_REPLY_CASES: readonly [string, ApprovalReply | null][] = [
  ["EVET.", "approve"],
  ["yes!!!", "approve"],
  ["  Go   ahead ?! ", "approve"],
  ["DO IT", "approve"],
  ["OKAY", "approve"],
  ["Onaylıyorum", "approve"],
  ["oluştur   hepsini", "approve"],
  ["İptal", "reject"],
  ["HAYIR", "reject"],
  ["No.", "reject"],
  ["STOP", "reject"],
  ["maybe", null],
  ["yes please", null],
  ["", null],
  ["...", null],
];

export const AGENT_INTENT_CASES: readonly [string, number, AgentIntent][] = [
  ["merhaba", 0, "chat"],
  ["Selam nasılsın?", 0, "chat"],
  ["hey, what's up", 0, "chat"],
  ["Thanks!", 0, "chat"],
  ["!!! ... ???", 0, "chat"],
  ["Fix the login bug", 0, "agent"],
  ["Implement the login page", 0, "agent"],
  ["IMPLEMENT THE LOGIN PAGE", 0, "agent"],
  ["hi, fix src/app.ts please", 0, "agent"],
  ["should we refactor the auth module?", 0, "chat"],
  ["Sence bunu refactor edelim mi?", 0, "chat"],
  ["explain how the cache works", 2, "chat"],
  ["look at the repo", 1, "agent"],
  ["look at the repo", 0, "chat"],
  ["çıkar şu satırı", 0, "agent"],
  ["o satırı çıkar", 0, "agent"],
  ["dosyayı aç", 0, "agent"],
  ["bunu yap", 0, "agent"],
  ["make the login screen darker", 0, "agent"],
  ["make sense of this", 0, "chat"],
  ["prefix fixes nothing", 0, "chat"],
  ["here is main.tsx", 1, "agent"],
  ["tell me a story about packages/ui", 1, "agent"],
  ["what is the weather", 0, "chat"],
];
