// The page's one catalogue instance. English is packed into the main script; any other locale is
// loaded on demand from "../locales/<locale>/messages.mjs" next to the main script, and a missing
// catalogue keeps the current locale.
import { setupI18n, type I18n, type Messages } from "@lingui/core";
import { messages as englishMessages } from "../locales/en/messages.po";

export type CatalogLoader = (locale: string) => Promise<Messages>;

async function importCatalog(locale: string): Promise<Messages> {
  // A variable base keeps the bundler from resolving this address at build time.
  const base = import.meta.url;
  const address = new URL(`../locales/${locale}/messages.mjs`, base).href;
  const module = (await import(/* @vite-ignore */ address)) as { messages?: Messages };
  if (module.messages === undefined) throw new Error(`${address} has no messages`);
  return module.messages;
}

export const defaultCatalogLoader: CatalogLoader = (locale) =>
  locale === "en" ? Promise.resolve(englishMessages) : importCatalog(locale);

export interface Catalogue {
  i18n: I18n;
  activateLocale(locale: string): Promise<void>;
}

/** A catalogue instance with English loaded and active. */
export function createCatalogue(loader: CatalogLoader = defaultCatalogLoader): Catalogue {
  const i18n = setupI18n({ locale: "en", messages: { en: englishMessages } });
  const loaded = new Set(["en"]);
  return {
    i18n,
    async activateLocale(locale) {
      if (i18n.locale === locale) return;
      if (!loaded.has(locale)) {
        try {
          i18n.load(locale, await loader(locale));
        } catch {
          console.warn(`[i18n] failed to load catalog for ${locale}; staying on current locale`);
          return;
        }
        loaded.add(locale);
      }
      i18n.activate(locale);
    },
  };
}

const pageCatalogue = createCatalogue();

/** The catalogue instance the whole page renders with. */
export const i18n = pageCatalogue.i18n;
export const activateLocale = (locale: string): Promise<void> =>
  pageCatalogue.activateLocale(locale);
