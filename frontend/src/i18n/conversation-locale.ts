// A quick guess of the language a chat message is written in; it travels with the chat turn.

interface LanguageSignal {
  locale: string;
  characters?: RegExp;
  words?: readonly string[];
}

const SIGNALS: readonly LanguageSignal[] = [
  {
    locale: "tr",
    characters: /[şğüöçıİŞĞÜÖÇ]/,
    words: [
      "için",
      "değil",
      "var",
      "yok",
      "yap",
      "yapalım",
      "devam",
      "tamam",
      "merhaba",
      "evet",
      "hayır",
      "lütfen",
      "teşekkür",
    ],
  },
  {
    locale: "fr",
    characters: /[àâçéèêëîïôùûüÿœÀÂÇÉÈÊËÎÏÔÙÛÜŸŒ]/,
    words: [
      "bonjour",
      "merci",
      "oui",
      "non",
      "pourquoi",
      "comment",
      "avec",
      "sans",
      "s'il vous plaît",
      "je veux",
      "peux-tu",
    ],
  },
  {
    locale: "de",
    characters: /[äöüßÄÖÜ]/,
    words: [
      "hallo",
      "bitte",
      "danke",
      "nicht",
      "machen",
      "kannst du",
      "warum",
      "wie",
      "und",
      "oder",
    ],
  },
  {
    locale: "es",
    characters: /[áéíóúñ¿¡ÁÉÍÓÚÑ]/,
    words: ["hola", "gracias", "por favor", "quiero", "puedes", "cómo", "qué", "sí", "no", "hacer"],
  },
  {
    locale: "it",
    characters: /[àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ]/,
    words: ["ciao", "grazie", "per favore", "voglio", "puoi", "come", "cosa", "sì", "fare"],
  },
  {
    locale: "pt",
    characters: /[áàâãçéêíóôõúÁÀÂÃÇÉÊÍÓÔÕÚ]/,
    words: [
      "olá",
      "obrigado",
      "obrigada",
      "por favor",
      "quero",
      "você pode",
      "como",
      "não",
      "sim",
      "fazer",
    ],
  },
  {
    locale: "nl",
    words: ["hallo", "bedankt", "alsjeblieft", "graag", "niet", "waarom", "hoe", "maken", "doen"],
  },
  {
    locale: "pl",
    characters: /[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]/,
    words: ["cześć", "dziękuję", "proszę", "tak", "nie", "zrobić", "możesz", "jak"],
  },
  { locale: "ru", characters: /[а-яА-ЯёЁ]/ },
  { locale: "uk", characters: /[іїєґІЇЄҐ]/ },
  { locale: "el", characters: /[\u0370-\u03FF]/ },
  { locale: "ja", characters: /[\u3040-\u309F\u30A0-\u30FF]/ },
  { locale: "ko", characters: /[\uAC00-\uD7AF]/ },
  { locale: "zh", characters: /[\u4E00-\u9FFF]/ },
  { locale: "th", characters: /[\u0E00-\u0E7F]/ },
  { locale: "vi", characters: /[ăâđêôơưĂÂĐÊÔƠƯ]/ },
  { locale: "hi", characters: /[\u0900-\u097F]/ },
];

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

// Without the "u" flag, \b counts only ASCII letters, digits and "_" as word characters.
const WORD_PATTERNS = new Map(
  SIGNALS.filter((signal) => signal.words !== undefined).map((signal) => [
    signal,
    new RegExp(`\\b(?:${(signal.words ?? []).map(escapeRegExp).join("|")})\\b`, "i"),
  ]),
);

function matches(signal: LanguageSignal, text: string): boolean {
  return signal.characters?.test(text) === true || WORD_PATTERNS.get(signal)?.test(text) === true;
}

/** A language tag in canonical form, else its primary subtag, else "en". */
export function normalizeLocale(text: unknown): string {
  if (typeof text !== "string" || text === "") return "en";
  try {
    const canonical = Intl.getCanonicalLocales(text)[0];
    if (canonical !== undefined) return canonical;
  } catch {
    // An invalid tag falls through to its primary subtag.
  }
  const primary = text.split(/[-_]/)[0]?.toLowerCase() ?? "";
  return /^[a-z]{2,3}$/.test(primary) ? primary : "en";
}

/** The primary language of a tag, in lower case. */
export function localeLanguage(text: unknown): string {
  return normalizeLocale(text).split("-")[0]?.toLowerCase() ?? "en";
}

function browserLanguage(): string | undefined {
  if (typeof navigator === "undefined") return undefined;
  return navigator.languages[0] ?? navigator.language;
}

function hasText(value: string | null | undefined): value is string {
  return typeof value === "string" && value !== "";
}

/** The language of a chat message, with the previous turn's locale as the fall-back. */
export function detectConversationLocale(text: string, previous?: string | null): string {
  const trimmed = text.trim();
  if (trimmed === "") return normalizeLocale(previous);
  const signal = SIGNALS.find((candidate) => matches(candidate, trimmed));
  if (signal !== undefined) return signal.locale;
  // eslint-disable-next-line no-control-regex
  if (/^[\x00-\x7F]*$/.test(trimmed)) return hasText(previous) ? normalizeLocale(previous) : "en";
  return normalizeLocale(hasText(previous) ? previous : browserLanguage());
}
