// The small facts the editor shows about a file: its line count, size, language badge and
// whether it can be previewed as HTML.

/** Lines of a text: an empty text has one; a final line break does not start another. */
export function lineCount(text: string): number {
  if (text === "") return 1;
  const pieces = text.split(/\r\n|\r|\n/);
  return pieces.at(-1) === "" ? pieces.length - 1 : pieces.length;
}

const KIB = 1024;
const MIB = 1024 * 1024;

/** A listing entry's size for people; an entry without a size is a folder. */
export function formatFileSize(size: number | null | undefined): string {
  if (size === null || size === undefined) return "directory";
  if (size < KIB) return `${size} B`;
  if (size < MIB) return `${(size / KIB).toFixed(1)} KB`;
  return `${(size / MIB).toFixed(1)} MB`;
}

/** The upper-cased part after the name's last ".", or "TEXT" for a name without one. */
export function languageBadge(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "TEXT" : name.slice(dot + 1).toUpperCase();
}

export function isHtmlFileName(name: string): boolean {
  return /\.html?$/i.test(name);
}
