// Which link targets a reply may carry: a reply is outside input, so only addresses that open
// a web page or a mail composer become links.

const LINK_PROTOCOLS = new Set(["http:", "https:", "mailto:"]);

/** The link target as it will be opened, or undefined when the reply's link stays plain text. */
export function allowedLinkUrl(url: string): string | undefined {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    // Not an address: the link is drawn as plain text.
    return undefined;
  }
  return LINK_PROTOCOLS.has(parsed.protocol) ? parsed.href : undefined;
}
