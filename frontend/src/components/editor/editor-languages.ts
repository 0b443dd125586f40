// The code editor's language for a file, by the lower-cased part after the path's last ".".
import { css } from "@codemirror/lang-css";
import { html } from "@codemirror/lang-html";
import { java } from "@codemirror/lang-java";
import { javascript } from "@codemirror/lang-javascript";
import { json } from "@codemirror/lang-json";
import { markdown } from "@codemirror/lang-markdown";
import { php } from "@codemirror/lang-php";
import { python } from "@codemirror/lang-python";
import { rust } from "@codemirror/lang-rust";
import { sql } from "@codemirror/lang-sql";
import { xml } from "@codemirror/lang-xml";
import { yaml } from "@codemirror/lang-yaml";
import type { Extension } from "@codemirror/state";

export type EditorLanguage =
  | "typescript"
  | "tsx"
  | "javascript"
  | "jsx"
  | "json"
  | "html"
  | "css"
  | "markdown"
  | "python"
  | "rust"
  | "sql"
  | "java"
  | "php"
  | "xml"
  | "yaml";

const BY_EXTENSION: Readonly<Record<string, EditorLanguage>> = {
  ts: "typescript",
  tsx: "tsx",
  js: "javascript",
  mjs: "javascript",
  cjs: "javascript",
  jsx: "jsx",
  json: "json",
  html: "html",
  htm: "html",
  css: "css",
  scss: "css",
  less: "css",
  md: "markdown",
  mdx: "markdown",
  py: "python",
  rs: "rust",
  sql: "sql",
  java: "java",
  kt: "java",
  kts: "java",
  php: "php",
  xml: "xml",
  svg: "xml",
  yaml: "yaml",
  yml: "yaml",
};

/** The language of a path, or null for plain text (a name without "." has none). */
export function editorLanguageFor(path: string): EditorLanguage | null {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  if (dot < 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(BY_EXTENSION, extension) ? (BY_EXTENSION[extension] ?? null) : null;
}

const SUPPORT: Record<EditorLanguage, () => Extension> = {
  typescript: () => javascript({ typescript: true }),
  tsx: () => javascript({ typescript: true, jsx: true }),
  javascript: () => javascript(),
  jsx: () => javascript({ jsx: true }),
  json: () => json(),
  html: () => html(),
  css: () => css(),
  markdown: () => markdown(),
  python: () => python(),
  rust: () => rust(),
  sql: () => sql(),
  java: () => java(),
  php: () => php(),
  xml: () => xml(),
  yaml: () => yaml(),
};

export function languageExtension(language: EditorLanguage | null): Extension {
  return language === null ? [] : SUPPORT[language]();
}
