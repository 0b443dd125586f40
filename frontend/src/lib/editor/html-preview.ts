// The document the editor's HTML preview shows: the file's text with its references to other
// workspace files pointed at those files, and a base element so that what is left relative
// resolves from the file's own folder. A reference that leaves the workspace is left as written,
// so the preview never reaches a file outside it.

/** Turns an absolute file path into an address the preview frame can load. */
export type AssetUrl = (absolutePath: string) => string;

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const LINK_ATTRIBUTE = /(\s)(src|href|poster)(\s*=\s*)(?:"([^"]*)"|'([^']*)')/gi;
const SRCSET_ATTRIBUTE = /(\s)(srcset)(\s*=\s*)(?:"([^"]*)"|'([^']*)')/gi;
const BASE_TAG = /<base\s/i;
const HEAD_TAG = /<head(?:\s[^>]*)?>/i;
const HTML_TAG = /<html(?:\s[^>]*)?>/i;

function escapeAttribute(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/"/g, "&quot;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;");
}

function segmentsOf(path: string): string[] {
  return path.split("/").filter((segment) => segment !== "" && segment !== ".");
}

/** "file://" and the path with each segment percent-encoded ("file:///" before a drive letter). */
export function fileUrl(absolutePath: string): string {
  const path = absolutePath.replace(/\\/g, "/");
  const encoded = path
    .split("/")
    .map((segment, index) =>
      index === 0 && /^[a-z]:$/i.test(segment) ? segment : encodeURIComponent(segment),
    )
    .join("/");
  return /^[a-z]:/i.test(path) ? `file:///${encoded}` : `file://${encoded}`;
}

interface PreviewContext {
  workspacePath: string;
  /** The previewed file's folder, relative to the workspace. */
  folderSegments: string[];
  assetUrl: AssetUrl;
}

/** The new text of one reference, or null when it stays as written. */
function rewriteReference(raw: string, context: PreviewContext): string | null {
  const value = raw.trim();
  if (value === "" || value.startsWith("#") || value.startsWith("//") || SCHEME.test(value)) {
    return null;
  }
  const cut = value.search(/[?#]/);
  const reference = cut < 0 ? value : value.slice(0, cut);
  const suffix = cut < 0 ? "" : value.slice(cut);
  const workspace = context.workspacePath.replace(/\\/g, "/").replace(/\/+$/, "");
  const root = segmentsOf(workspace);
  const unified = reference.replace(/\\/g, "/");
  const resolved = unified.startsWith("/") ? [...root] : [...root, ...context.folderSegments];
  for (const segment of unified.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") resolved.pop();
    else resolved.push(segment);
  }
  if (resolved.length < root.length || root.some((segment, i) => resolved[i] !== segment)) {
    return null;
  }
  const absolute = `${workspace.startsWith("/") ? "/" : ""}${resolved.join("/")}`;
  return escapeAttribute(context.assetUrl(absolute) + suffix);
}

function rewriteSrcset(value: string, context: PreviewContext): string {
  return value
    .split(",")
    .map((candidate) => {
      const [url = "", ...descriptors] = candidate.trim().split(/\s+/);
      const rewritten = rewriteReference(url, context) ?? url;
      return [rewritten, ...descriptors].join(" ");
    })
    .join(", ");
}

function rewriteAttributes(
  html: string,
  pattern: RegExp,
  rewrite: (value: string) => string | null,
): string {
  return html.replace(
    pattern,
    (whole, space: string, name: string, equals: string, double?: string, single?: string) => {
      const quote = double === undefined ? "'" : '"';
      const replaced = rewrite(double ?? single ?? "");
      return replaced === null ? whole : `${space}${name}${equals}${quote}${replaced}${quote}`;
    },
  );
}

function insertBase(html: string, href: string): string {
  if (BASE_TAG.test(html)) return html;
  const base = `<base href="${escapeAttribute(href)}">`;
  const head = HEAD_TAG.exec(html);
  if (head !== null) {
    const at = head.index + head[0].length;
    return `${html.slice(0, at)}${base}${html.slice(at)}`;
  }
  const root = HTML_TAG.exec(html);
  if (root !== null) {
    const at = root.index + root[0].length;
    return `${html.slice(0, at)}<head>${base}</head>${html.slice(at)}`;
  }
  return `<head>${base}</head>\n${html}`;
}

/** The document the preview frame shows for an HTML file of the workspace. */
export function buildHtmlPreviewDocument(
  content: string,
  workspacePath: string,
  relPath: string,
  assetUrl: AssetUrl,
): string {
  const folderSegments = segmentsOf(relPath.replace(/\\/g, "/")).slice(0, -1);
  const context: PreviewContext = { workspacePath, folderSegments, assetUrl };
  let html = rewriteAttributes(content, LINK_ATTRIBUTE, (value) =>
    rewriteReference(value, context),
  );
  html = rewriteAttributes(html, SRCSET_ATTRIBUTE, (value) => rewriteSrcset(value, context));
  const workspace = workspacePath.replace(/\\/g, "/").replace(/\/+$/, "");
  const folder = [workspace, ...folderSegments].join("/");
  return insertBase(html, `${fileUrl(folder)}/`);
}
