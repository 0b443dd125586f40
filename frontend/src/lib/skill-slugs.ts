// The skills a chat turn invokes by typing "/slug", and the "/" token under the caret that the
// input bar's skill picker completes.

const SLUG_TOKEN = /(?:^|\s)\/([a-z0-9-]{1,64})(?=\s|$)/g;
const SLUG = /^[a-z0-9-]{1,64}$/;
const WHITE_SPACE = /\s/;

/** One to 64 characters of a-z, 0-9 and "-" ("-" may come first; "_" may not appear). */
export function isValidSkillSlug(value: string): boolean {
  return SLUG.test(value);
}

/** The slugs of the "/slug" tokens of a text, in order, each once. */
export function extractInvokedSkillSlugs(text: string): string[] {
  const slugs: string[] = [];
  for (const match of text.matchAll(SLUG_TOKEN)) {
    const slug = match[1];
    if (slug !== undefined && !slugs.includes(slug)) slugs.push(slug);
  }
  return slugs;
}

/** A "/" token around the caret; indexes count UTF-16 code units. */
export interface SlashMatch {
  /** The text after the "/". */
  query: string;
  /** Index of the "/". */
  start: number;
  /** Index just past the token. */
  end: number;
}

const isSpace = (char: string | undefined) => char !== undefined && WHITE_SPACE.test(char);

/** The "/" token the caret stands in, when that token starts the text or follows white space. */
export function matchActiveSlashQuery(text: string, caret: number): SlashMatch | null {
  if (caret < 1 || caret > text.length) return null;
  let start = caret - 1;
  while (start >= 0 && text[start] !== "/") {
    if (isSpace(text[start])) return null;
    start -= 1;
  }
  if (start < 0) return null;
  if (start > 0 && !isSpace(text[start - 1])) return null;
  let end = caret;
  while (end < text.length && !isSpace(text[end])) end += 1;
  return { query: text.slice(start + 1, end), start, end };
}

/** The text with the token replaced by "/slug" and a space (unless one follows), and the caret after it. */
export function replaceSlashQuery(
  text: string,
  match: Pick<SlashMatch, "start" | "end">,
  slug: string,
): { text: string; caret: number } {
  const before = `${text.slice(0, match.start)}/${slug}`;
  const after = text.slice(match.end);
  if (isSpace(after[0])) return { text: before + after, caret: before.length + 1 };
  return { text: `${before} ${after}`, caret: before.length + 1 };
}

/** A catalogue entry as the library lists it. */
export interface SkillCatalogueEntry {
  id: string;
  slug: string;
  name: string;
  description: string;
}

export interface SkillPickerItem {
  slug: string;
  name: string;
  description: string;
}

export const SKILL_PICKER_LIMIT = 8;

/** The installed catalogue skills whose slug starts with the query or whose name holds it. */
export function selectInstalledSkillsForPicker(
  entries: readonly SkillCatalogueEntry[],
  installedIds: ReadonlySet<string> | readonly string[],
  query: string,
  limit = SKILL_PICKER_LIMIT,
): SkillPickerItem[] {
  const installed = new Set(installedIds);
  const wanted = query.toLowerCase();
  const items: SkillPickerItem[] = [];
  for (const entry of entries) {
    if (items.length >= limit) break;
    if (!installed.has(entry.id)) continue;
    const matches =
      wanted === "" ||
      entry.slug.toLowerCase().startsWith(wanted) ||
      entry.name.toLowerCase().includes(wanted);
    if (matches) items.push({ slug: entry.slug, name: entry.name, description: entry.description });
  }
  return items;
}
