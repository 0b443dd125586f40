// The skills a chat turn invokes by typing "/slug".

const SLUG_TOKEN = /(?:^|\s)\/([a-z0-9-]{1,64})(?=\s|$)/g;

/** The slugs of the "/slug" tokens of a text, in order, each once. */
export function extractInvokedSkillSlugs(text: string): string[] {
  const slugs: string[] = [];
  for (const match of text.matchAll(SLUG_TOKEN)) {
    const slug = match[1];
    if (slug !== undefined && !slugs.includes(slug)) slugs.push(slug);
  }
  return slugs;
}
