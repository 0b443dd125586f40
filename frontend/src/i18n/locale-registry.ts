// The locale registry shared by all of the service's clients, and the rules that turn a language
// tag into a registered locale.

export type I18nClientSurface = "desktop" | "vscode" | "website" | "mobile";

export interface LocaleDescriptor {
  locale: string;
  englishName: string;
  nativeName: string;
  tier: 1 | 2 | 3;
  aliases?: readonly string[];
  surfaces: Readonly<Record<I18nClientSurface, boolean>>;
}

const ALL = { desktop: true, vscode: true, website: true, mobile: true } as const;
const NO_VSCODE = { desktop: true, vscode: false, website: true, mobile: true } as const;
const WEB_ONLY = { desktop: false, vscode: false, website: true, mobile: true } as const;

export const LOCALE_REGISTRY: readonly LocaleDescriptor[] = [
  {
    locale: "en",
    englishName: "English",
    nativeName: "English",
    tier: 1,
    aliases: ["en-US", "en-GB"],
    surfaces: ALL,
  },
  {
    locale: "tr",
    englishName: "Turkish",
    nativeName: "Türkçe",
    tier: 1,
    aliases: ["tr-TR"],
    surfaces: ALL,
  },
  {
    locale: "zh-CN",
    englishName: "Simplified Chinese",
    nativeName: "中文（简体）",
    tier: 1,
    aliases: ["zh", "zh-Hans", "zh-Hans-CN", "zh_CN", "zh-CN"],
    surfaces: ALL,
  },
  {
    locale: "ja",
    englishName: "Japanese",
    nativeName: "日本語",
    tier: 1,
    aliases: ["ja-JP"],
    surfaces: ALL,
  },
  {
    locale: "de",
    englishName: "German",
    nativeName: "Deutsch",
    tier: 2,
    aliases: ["de-DE", "de-AT", "de-CH"],
    surfaces: NO_VSCODE,
  },
  {
    locale: "es",
    englishName: "Spanish",
    nativeName: "Español",
    tier: 2,
    aliases: ["es-ES", "es-MX"],
    surfaces: NO_VSCODE,
  },
  {
    locale: "fr",
    englishName: "French",
    nativeName: "Français",
    tier: 2,
    aliases: ["fr-FR", "fr-CA"],
    surfaces: NO_VSCODE,
  },
  {
    locale: "hi",
    englishName: "Hindi",
    nativeName: "हिन्दी",
    tier: 2,
    aliases: ["hi-IN"],
    surfaces: NO_VSCODE,
  },
  { locale: "ar", englishName: "Arabic", nativeName: "العربية", tier: 3, surfaces: WEB_ONLY },
  { locale: "it", englishName: "Italian", nativeName: "Italiano", tier: 3, surfaces: WEB_ONLY },
  { locale: "ko", englishName: "Korean", nativeName: "한국어", tier: 3, surfaces: WEB_ONLY },
  { locale: "nl", englishName: "Dutch", nativeName: "Nederlands", tier: 3, surfaces: WEB_ONLY },
  {
    locale: "pt",
    englishName: "Portuguese",
    nativeName: "Português",
    tier: 3,
    aliases: ["pt-BR", "pt-PT"],
    surfaces: WEB_ONLY,
  },
  { locale: "ru", englishName: "Russian", nativeName: "Русский", tier: 3, surfaces: WEB_ONLY },
];

export const TIER_1_LOCALES = ["en", "tr", "zh-CN", "ja"] as const;
export const TIER_2_LOCALES = ["de", "es", "fr", "hi"] as const;
export const TIER_3_LOCALES = ["ar", "it", "ko", "nl", "pt", "ru"] as const;
/** The interface locales of the desktop. */
export const SUPPORTED_LOCALES = [...TIER_1_LOCALES, ...TIER_2_LOCALES] as const;
export type SupportedLocale = (typeof SUPPORTED_LOCALES)[number];
export const ACCOUNT_LOCALES = [...TIER_1_LOCALES, ...TIER_2_LOCALES, ...TIER_3_LOCALES] as const;
export const DEFAULT_LOCALE: SupportedLocale = "en";

/** Beta locales (tier 2) stay out of the language picker while this is false. */
export const FEATURE_BETA_LOCALES = false as boolean;

export const LOCALE_NATIVE_NAMES = Object.fromEntries(
  SUPPORTED_LOCALES.map((locale) => [locale, descriptorOf(locale).nativeName]),
) as Record<SupportedLocale, string>;

function descriptorOf(locale: string): LocaleDescriptor {
  const descriptor = LOCALE_REGISTRY.find((entry) => entry.locale === locale);
  if (descriptor === undefined) throw new Error(`unregistered locale ${locale}`);
  return descriptor;
}

const ALIAS_INDEX = new Map<string, string>();
for (const entry of LOCALE_REGISTRY) {
  ALIAS_INDEX.set(entry.locale.toLowerCase(), entry.locale);
  for (const alias of entry.aliases ?? []) {
    ALIAS_INDEX.set(alias.toLowerCase().replace(/_/g, "-"), entry.locale);
  }
}

function canonicalTag(tag: string): string | undefined {
  try {
    return Intl.getCanonicalLocales(tag)[0];
  } catch {
    // Not a language tag.
    return undefined;
  }
}

export function isSupportedLocale(value: unknown): value is SupportedLocale {
  return (SUPPORTED_LOCALES as readonly unknown[]).includes(value);
}

/** The registered locale a language tag stands for, or undefined. */
export function normalizeLocaleTag(tag: string | null | undefined): string | undefined {
  const trimmed = tag?.trim() ?? "";
  if (trimmed === "") return undefined;
  const dashed = trimmed.replace(/_/g, "-");
  const direct = ALIAS_INDEX.get(dashed.toLowerCase());
  if (direct !== undefined) return direct;
  const canonical = canonicalTag(dashed);
  const viaCanonical =
    canonical === undefined ? undefined : ALIAS_INDEX.get(canonical.toLowerCase());
  if (viaCanonical !== undefined) return viaCanonical;
  const primary = dashed.split("-")[0]?.toLowerCase() ?? "";
  return primary === "zh" ? "zh-CN" : ALIAS_INDEX.get(primary);
}

export function isUiLocaleSupported(
  tag: string | null | undefined,
  surface: I18nClientSurface = "desktop",
): boolean {
  const locale = normalizeLocaleTag(tag);
  return locale !== undefined && descriptorOf(locale).surfaces[surface];
}

export function resolveUiLocale(
  tag: string | null | undefined,
  {
    surface = "desktop",
    fallback = DEFAULT_LOCALE,
  }: { surface?: I18nClientSurface; fallback?: string } = {},
): string {
  const locale = normalizeLocaleTag(tag);
  return locale !== undefined && descriptorOf(locale).surfaces[surface] ? locale : fallback;
}

export function resolveUiLocaleForSurface(
  stored: string | null | undefined,
  surface: I18nClientSurface,
): string {
  return resolveUiLocale(stored, { surface, fallback: DEFAULT_LOCALE });
}

/** The account locale of a tag (any tier), else "en". */
export function resolveAccountUiLocale(tag: string | null | undefined): string {
  const locale = normalizeLocaleTag(tag);
  return locale !== undefined && (ACCOUNT_LOCALES as readonly string[]).includes(locale)
    ? locale
    : DEFAULT_LOCALE;
}

export function getUiLocaleOptions({
  surface = "desktop",
  tier,
}: { surface?: I18nClientSurface; tier?: 1 | 2 | 3 | "account" } = {}): LocaleDescriptor[] {
  if (tier === "account") return ACCOUNT_LOCALES.map(descriptorOf);
  return LOCALE_REGISTRY.filter(
    (entry) => entry.surfaces[surface] && (tier === undefined || entry.tier === tier),
  );
}
