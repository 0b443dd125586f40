// Whether a chat reply typed while a tool approval waits is a yes or a no to it.
import { lowerCaseForms } from "./lower-case";

const APPROVAL_WORDS: ReadonlySet<string> = new Set([
  "approve",
  "approved",
  "yes",
  "ok",
  "okay",
  "go ahead",
  "do it",
  "onay",
  "onayla",
  "onaylıyorum",
  "onayliyorum",
  "evet",
  "tamam",
  "yap",
  "devam",
  "devam et",
  "oluştur",
  "olustur",
  "oluştur hepsini",
  "olustur hepsini",
  "hepsini oluştur",
  "hepsini olustur",
]);

const REJECTION_WORDS: ReadonlySet<string> = new Set([
  "reject",
  "rejected",
  "no",
  "cancel",
  "stop",
  "reddet",
  "reddediyorum",
  "hayır",
  "hayir",
  "iptal",
  "dur",
]);

export type ApprovalReply = "approve" | "reject";

// Trimmed again at the end, so "yes !" (a space before the marks) is still a yes.
function normalise(lowered: string): string {
  return lowered
    .trim()
    .replace(/[.!?]+$/, "")
    .replace(/\s+/g, " ")
    .trim();
}

/** "approve", "reject", or null when the text is neither (an empty text is neither). */
export function classifyApprovalReply(text: string): ApprovalReply | null {
  const forms = lowerCaseForms(text).map(normalise);
  if (forms.some((form) => APPROVAL_WORDS.has(form))) return "approve";
  if (forms.some((form) => REJECTION_WORDS.has(form))) return "reject";
  return null;
}
