import { describe, expect, it } from "vitest";
import { detectConversationLocale, localeLanguage, normalizeLocale } from "./conversation-locale";

describe("detectConversationLocale", () => {
  it.each([
    ["Merhaba, bunu ıslah edelim", undefined, "tr"],
    ["Please refactor this module", undefined, "en"],
    ["Please refactor this module", "de-de", "de-DE"],
    ["Привет, как дела?", undefined, "ru"],
    ["Привіт, як справи", undefined, "ru"],
    ["ґїє", undefined, "uk"],
    ["Say no to this", undefined, "es"],
    ["come here", undefined, "it"],
    ["var x = 1;", undefined, "tr"],
    ["HALLO there", undefined, "de"],
    ["Bonjour à tous", undefined, "fr"],
    ["こんにちは", undefined, "ja"],
    ["안녕하세요", undefined, "ko"],
    ["你好", undefined, "zh"],
    ["γειά", undefined, "el"],
    ["สวัสดี", undefined, "th"],
    ["नमस्ते", undefined, "hi"],
    ["   ", "fr-fr", "fr-FR"],
    ["", undefined, "en"],
    ["café", undefined, "fr"],
  ])("%j (previous %j) is %j", (text, previous, expected) => {
    expect(detectConversationLocale(text, previous)).toBe(expected);
  });

  it("matches words only at ASCII word boundaries", () => {
    expect(detectConversationLocale("variable names", undefined)).toBe("en");
    expect(detectConversationLocale("nothing here", undefined)).toBe("en");
  });

  it("falls back to the web view's language for non-ASCII text without a signal", () => {
    expect(detectConversationLocale("✓✓", undefined)).toBe(
      normalizeLocale(navigator.languages[0] ?? navigator.language),
    );
    expect(detectConversationLocale("✓✓", "ko")).toBe("ko");
  });
});

describe("normalizeLocale and localeLanguage", () => {
  it.each([
    ["zh-cn", "zh-CN", "zh"],
    ["EN-us", "en-US", "en"],
    ["zh_CN", "zh", "zh"],
    ["123", "en", "en"],
    ["", "en", "en"],
    [42, "en", "en"],
  ])("%j normalises to %j with language %j", (input, normalised, language) => {
    expect(normalizeLocale(input)).toBe(normalised);
    expect(localeLanguage(input)).toBe(language);
  });
});
