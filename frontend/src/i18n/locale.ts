// Choosing the interface language: the account's language, else the system's, else English.
import { invoke, isNative } from "../lib/native";
import { activateLocale } from "./catalog";
import {
  DEFAULT_LOCALE,
  isSupportedLocale,
  resolveUiLocale,
  type SupportedLocale,
} from "./locale-registry";

function nonEmpty(value: string | null | undefined): string | undefined {
  const trimmed = value?.trim() ?? "";
  return trimmed === "" ? undefined : trimmed;
}

function asSupported(locale: string): SupportedLocale {
  return isSupportedLocale(locale) ? locale : DEFAULT_LOCALE;
}

/**
 * The desktop locale for an account language and a system locale. A set account language
 * decides alone: one the desktop does not show gives "en" rather than the system's language.
 */
export function resolveLocale({
  userLanguage,
  osLocale,
}: {
  userLanguage?: string | null;
  osLocale?: string | null;
}): SupportedLocale {
  const language = nonEmpty(userLanguage);
  if (language !== undefined) return asSupported(resolveUiLocale(language, { surface: "desktop" }));
  const system = nonEmpty(osLocale);
  if (system !== undefined) return asSupported(resolveUiLocale(system, { surface: "desktop" }));
  return DEFAULT_LOCALE;
}

/** The system's locale: the core's answer inside the desktop shell, else the web view's language. */
export async function getHostOsLocale(): Promise<string | undefined> {
  if (isNative()) {
    try {
      const answer = await invoke("get_os_locale");
      if (typeof answer === "string" && answer !== "") return answer;
    } catch (error) {
      console.warn("[i18n] get_os_locale failed", error);
    }
  }
  return typeof navigator === "undefined" ? undefined : nonEmpty(navigator.language);
}

/** Activates the interface language of a user who just signed in or was restored. */
export async function activateLocaleForUser(
  userLanguage: string | null | undefined,
): Promise<void> {
  try {
    const osLocale = await getHostOsLocale();
    await activateLocale(resolveLocale({ userLanguage, osLocale }));
  } catch (error) {
    console.warn("[i18n] activateLocaleForUser failed", error);
  }
}
