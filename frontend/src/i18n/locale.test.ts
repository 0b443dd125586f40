import { afterEach, describe, expect, it, vi } from "vitest";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { messages as english } from "../locales/en/messages.po";
import { createCatalogue } from "./catalog";
import { getHostOsLocale, resolveLocale } from "./locale";
import {
  getUiLocaleOptions,
  isUiLocaleSupported,
  normalizeLocaleTag,
  resolveAccountUiLocale,
  resolveUiLocale,
  SUPPORTED_LOCALES,
} from "./locale-registry";

afterEach(() => {
  uninstallNativeDouble();
  vi.restoreAllMocks();
});

describe("locale registry", () => {
  it.each([
    ["zh_Hant_TW", "zh-CN"],
    ["EN-us", "en"],
    ["pt-BR", "pt"],
    ["  tr_TR ", "tr"],
    ["de-LI", "de"],
    ["zh-Hans", "zh-CN"],
    ["ja-JP-u-ca-japanese", "ja"],
    ["xx", undefined],
    ["", undefined],
    [null, undefined],
  ])("normalizeLocaleTag(%j) is %j", (tag, expected) => {
    expect(normalizeLocaleTag(tag)).toBe(expected);
  });

  it.each([
    ["de-DE", undefined, true],
    ["de-DE", "vscode", false],
    ["it", undefined, false],
    ["it", "website", true],
    ["nope", "mobile", false],
  ] as const)("isUiLocaleSupported(%j, %j) is %j", (tag, surface, expected) => {
    expect(isUiLocaleSupported(tag, surface)).toBe(expected);
  });

  it("resolves for a surface with a fall-back, and account locales over every tier", () => {
    expect(resolveUiLocale("ru")).toBe("en");
    expect(resolveUiLocale("ru", { surface: "website" })).toBe("ru");
    expect(resolveUiLocale("ko", { fallback: "ja" })).toBe("ja");
    expect(resolveAccountUiLocale("ru-RU")).toBe("ru");
    expect(resolveAccountUiLocale("xx")).toBe("en");
  });

  it("lists the desktop's locales in registry order, by tier and for the account", () => {
    expect(getUiLocaleOptions().map((d) => d.locale)).toEqual([...SUPPORTED_LOCALES]);
    expect(getUiLocaleOptions({ tier: 2 }).map((d) => d.locale)).toEqual(["de", "es", "fr", "hi"]);
    expect(getUiLocaleOptions({ surface: "vscode" }).map((d) => d.locale)).toEqual([
      "en",
      "tr",
      "zh-CN",
      "ja",
    ]);
    expect(getUiLocaleOptions({ tier: "account" })).toHaveLength(14);
  });
});

describe("resolveLocale", () => {
  it.each([
    [{ userLanguage: "it", osLocale: "de-DE" }, "en"],
    [{ userLanguage: null, osLocale: "de-DE" }, "de"],
    [{ userLanguage: "  ", osLocale: "fr_CA" }, "fr"],
    [{ userLanguage: "ja-JP", osLocale: "de-DE" }, "ja"],
    [{ userLanguage: "", osLocale: "" }, "en"],
    [{}, "en"],
  ])("%j gives %j", (input, expected) => {
    expect(resolveLocale(input)).toBe(expected);
  });
});

describe("host locale", () => {
  it("asks the core inside the shell and falls back to the web view's language", async () => {
    const double = installNativeDouble();
    double.handle("get_os_locale", () => "tr-TR");
    await expect(getHostOsLocale()).resolves.toBe("tr-TR");
    double.handle("get_os_locale", () => {
      throw new Error("no locale");
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await expect(getHostOsLocale()).resolves.toBe(navigator.language);
    expect(warn).toHaveBeenCalled();
  });
});

describe("catalogue", () => {
  it("gives messages the id of the base64 SHA-256 of text and context", async () => {
    const digest = await crypto.subtle.digest(
      "SHA-256",
      new TextEncoder().encode("Interface language\u001f"),
    );
    const id = btoa(String.fromCharCode(...new Uint8Array(digest))).slice(0, 6);
    expect(id).toBe("3dioPi");
    expect(english[id]).toEqual(["Interface language"]);
  });

  it("activates a loaded locale, keeps the current one when a catalogue is missing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const loader = vi.fn((locale: string) =>
      locale === "tr"
        ? Promise.resolve({ "3dioPi": ["Arayüz dili"] })
        : Promise.reject(new Error("404")),
    );
    const catalogue = createCatalogue(loader);
    await catalogue.activateLocale("tr");
    expect(catalogue.i18n._("3dioPi")).toBe("Arayüz dili");
    await catalogue.activateLocale("ja");
    expect(catalogue.i18n.locale).toBe("tr");
    expect(warn).toHaveBeenCalledWith(
      "[i18n] failed to load catalog for ja; staying on current locale",
    );
    await catalogue.activateLocale("en");
    await catalogue.activateLocale("tr");
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it("stays English when another locale's module is not served", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const catalogue = createCatalogue();
    await catalogue.activateLocale("de");
    expect(catalogue.i18n.locale).toBe("en");
  });
});
