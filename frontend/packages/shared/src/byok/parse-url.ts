// WHATWG URL parsing for code that runs both in the page and in Node. The package is compiled
// without the DOM or Node type libraries, so the global constructor is described here.

export interface ParsedUrl {
  readonly host: string;
  readonly hostname: string;
  pathname: string;
  readonly href: string;
}

type UrlConstructor = new (input: string) => ParsedUrl;

const UrlClass = (globalThis as unknown as { URL: UrlConstructor }).URL;

/** The parsed URL, or null when the text is not an absolute URL. */
export function parseUrl(text: string): ParsedUrl | null {
  try {
    return new UrlClass(text);
  } catch {
    // Not an address.
    return null;
  }
}
