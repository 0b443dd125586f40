// Whether a turn typed in Cascade mode asks for work on the workspace (a cascade flow) or is
// conversation (a plain chat turn). English and Turkish word lists; words match whole, where
// letters of every script, digits and "_" make up a word.
import type { DesktopUiMode } from "../../types/session";
import { lowerCaseForms } from "./lower-case";

export type AgentIntent = "chat" | "agent";

const WORD = "[\\p{L}\\p{N}_]";
const START = `(?<!${WORD})`;
const END = `(?!${WORD})`;

function normalise(lowered: string): string {
  return lowered
    .trim()
    .replace(/[!?.,;:()[\]{}"']/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/** A list entry in the form the text has after normalisation, ready for a pattern. */
function entry(phrase: string): string {
  return normalise(phrase)
    .replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")
    .replace(/ /g, "\\s+");
}

function alternatives(phrases: readonly string[]): string {
  return phrases.map(entry).join("|");
}

function wholeWords(phrases: readonly string[]): RegExp {
  return new RegExp(`${START}(?:${alternatives(phrases)})${END}`, "u");
}

const TR_GREETINGS = ["selam", "selamlar", "merhaba", "mrb", "sa", "slm"];
const TR_HOW_ARE_YOU = ["nasılsın", "naber", "ne haber", "iyi misin", "napıyorsun"];
const EN_GREETINGS = ["hi", "hello", "hey", "yo"];
const EN_HOW_ARE_YOU = ["how are you", "what's up", "whats up"];
const THANKS = [
  "thanks",
  "thank you",
  "teşekkürler",
  "tesekkurler",
  "sağ ol",
  "sag ol",
  "tamam",
  "ok",
  "okay",
];

const SOCIAL_FORMS: readonly RegExp[] = [
  `(?:${alternatives(TR_GREETINGS)})(?:\\s+(?:${alternatives(TR_HOW_ARE_YOU)}))?`,
  `(?:${alternatives(TR_HOW_ARE_YOU)})`,
  `(?:${alternatives(EN_GREETINGS)})(?:\\s+(?:there|${alternatives(EN_HOW_ARE_YOU)}))?`,
  `(?:${alternatives(EN_HOW_ARE_YOU)})`,
  `(?:${alternatives(THANKS)})`,
].map((form) => new RegExp(`^${form}$`, "u"));

const MAX_SOCIAL_LENGTH = 80;

const DISCUSSION = wholeWords([
  "sence",
  "ne düşünüyorsun",
  "fikrin",
  "fikir al",
  "konuşalım",
  "tartışalım",
  "değerlendirelim",
  "nasıl yaparız",
  "nasıl ilerleyelim",
  "hangi yaklaşım",
  "mantıklı mı",
  "doğru mu",
  "riskli mi",
  "yapalım mı",
  "yapsak mı",
  "başlayalım mı",
  "uygulayalım mı",
  "değiştirelim mi",
  "should we",
  "do you think",
  "what do you think",
  "how should we",
  "would it be better",
  "can we",
  "could we",
  "would you recommend",
  "is it worth",
  "does it make sense",
  "explain",
  "anlat",
  "açıkla",
  "özetle",
  "summarize",
  "compare",
  "karşılaştır",
]);

const QUESTION = new RegExp(
  `(?:^|\\s)(?:mi|mı|mu|mü)(?:\\s|$)|${wholeWords(["should we", "do you think", "what do you think"]).source}`,
  "u",
);

const EXECUTION_FORMS: readonly RegExp[] = [
  wholeWords([
    "fix",
    "edit",
    "implement",
    "add",
    "remove",
    "delete",
    "update",
    "create",
    "refactor",
    "rewrite",
    "run",
    "execute",
    "test",
    "build",
    "lint",
    "typecheck",
    "commit",
    "push",
    "deploy",
    "install",
    "wire",
    "migrate",
    "rename",
    "read",
    "inspect",
    "review",
    "analyze",
    "open",
    "cat",
    "show",
    "check",
  ]),
  wholeWords([
    "düzelt",
    "duzelt",
    "uygula",
    "ekle",
    "çıkar",
    "cikar",
    "sil",
    "kaldır",
    "kaldir",
    "güncelle",
    "guncelle",
    "oluştur",
    "olustur",
    "yarat",
    "yeniden yaz",
    "çalıştır",
    "calistir",
    "test et",
    "tara",
    "bul",
    "değiştir",
    "degistir",
    "kur",
    "entegre et",
    "commit at",
    "pushla",
    "deploy et",
    "analiz et",
    "kontrol et",
    "gözden geçir",
    "gozden gecir",
  ]),
  new RegExp(`${START}(?:oku|aç|ac|bak|incele)`, "u"),
  new RegExp(
    `${START}(?:make|change|modify)\\s+.+(?<!${WORD})(?:file|component|screen|api|endpoint|test|style|ui|code)${END}`,
    "u",
  ),
  new RegExp(
    `${START}(?:bunu|şunu|sunu|bu\\s+işi|bu\\s+isi)\\s+(?:yap|uygula|düzelt|duzelt|değiştir|degistir)${END}`,
    "u",
  ),
];

const TARGET_FORMS: readonly RegExp[] = [
  /(?:^|\s)(?:src|app|apps|packages|lib|components|hooks|stores|tests|__tests__)\/[\p{L}\p{N}_/-]/u,
  wholeWords([
    "bug",
    "hata",
    "issue",
    "failing test",
    "test failure",
    "type error",
    "build error",
    "compile error",
    "crash",
    "todo",
    "fixme",
    "workspace",
    "repo",
    "project",
    "codebase",
    "dosya",
    "component",
    "screen",
    "endpoint",
    "api",
  ]),
];

// Normalisation turns the dot of a file name into a space, so file names are recognised in the
// lower-cased text before it.
const FILE_NAME =
  /[\p{L}\p{N}_.-]+\.(?:ts|tsx|js|jsx|css|scss|html|json|md|py|rs|go|swift|kt|dart|sql|sh)(?![\p{L}\p{N}_])/u;

function anyForm(forms: readonly string[], patterns: readonly RegExp[]): boolean {
  return forms.some((form) => patterns.some((pattern) => pattern.test(form)));
}

export function classifyAgentIntent(
  text: string,
  attachments: readonly unknown[] = [],
): AgentIntent {
  const lowered = lowerCaseForms(text);
  const forms = lowered.map(normalise);
  if (forms[0] === "") return "chat";
  const social = forms.some(
    (form) =>
      form.length <= MAX_SOCIAL_LENGTH && SOCIAL_FORMS.some((pattern) => pattern.test(form)),
  );
  if (social) return "chat";
  const discussion = anyForm(forms, [DISCUSSION]);
  const executionVerb = anyForm(forms, EXECUTION_FORMS);
  const target = anyForm(forms, TARGET_FORMS) || anyForm(lowered, [FILE_NAME]);
  if (discussion && !executionVerb) return "chat";
  if (discussion && anyForm(forms, [QUESTION])) return "chat";
  if (executionVerb || (attachments.length > 0 && target)) return "agent";
  return "chat";
}

/** The mode a turn is sent in: only Cascade mode is decided by the turn's wording. */
export function resolveEffectiveDesktopMode(
  currentMode: DesktopUiMode,
  text: string,
  attachments: readonly unknown[] = [],
): DesktopUiMode {
  if (currentMode !== "cascade") return currentMode;
  return classifyAgentIntent(text, attachments) === "agent" ? "cascade" : "aiChat";
}
