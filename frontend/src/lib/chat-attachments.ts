// Files attached to a chat turn: the record, its limits, MIME types by extension and the small
// helpers that turn attachments into what the views render.

import type { ChatAttachment } from "../types/session";

export type { ChatAttachment };

export type RenderableChatAttachment = Omit<ChatAttachment, "content">;

export const MAX_ATTACHMENT_COUNT = 10;
export const MAX_ATTACHMENT_BYTES = 10 * 1024 * 1024;

const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  bmp: "image/bmp",
  c: "text/x-csrc",
  cpp: "text/x-c++src",
  css: "text/css",
  csv: "text/csv",
  dart: "text/x-dart",
  gif: "image/gif",
  go: "text/x-go",
  h: "text/x-chdr",
  html: "text/html",
  htm: "text/html",
  java: "text/x-java",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  js: "text/javascript",
  json: "application/json",
  kt: "text/x-kotlin",
  log: "text/plain",
  txt: "text/plain",
  md: "text/markdown",
  pdf: "application/pdf",
  png: "image/png",
  py: "text/x-python",
  rs: "text/x-rustsrc",
  sh: "text/x-shellscript",
  sql: "text/x-sql",
  svg: "image/svg+xml",
  swift: "text/x-swift",
  ts: "text/typescript",
  tsx: "text/typescript",
  webp: "image/webp",
  xml: "application/xml",
  yaml: "text/yaml",
  yml: "text/yaml",
};

/** The MIME type of a file name's extension (the whole name when it has no dot). */
export function inferAttachmentMimeType(
  fileName: string,
  fallback = "application/octet-stream",
): string {
  const extension = fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
  return Object.hasOwn(MIME_BY_EXTENSION, extension)
    ? (MIME_BY_EXTENSION[extension] ?? fallback)
    : fallback;
}

export function isImageAttachment(type: string): boolean {
  return type.startsWith("image/");
}

type PreviewSource = Pick<ChatAttachment, "type" | "preview" | "contentUrl" | "url"> & {
  content?: string;
};

export function toAttachmentPreview(attachment: PreviewSource): string | undefined {
  const reference = attachment.preview ?? attachment.contentUrl ?? attachment.url;
  if (reference !== undefined) return reference;
  if (
    isImageAttachment(attachment.type) &&
    attachment.content !== undefined &&
    attachment.content !== ""
  ) {
    return `data:${attachment.type};base64,${attachment.content}`;
  }
  return undefined;
}

export function toRenderableAttachment(
  attachment: RenderableChatAttachment & { content?: string },
): RenderableChatAttachment {
  const renderable: RenderableChatAttachment = {
    id: attachment.id,
    name: attachment.name,
    type: attachment.type,
    size: attachment.size,
  };
  const preview = toAttachmentPreview(attachment);
  if (preview !== undefined) renderable.preview = preview;
  if (attachment.contentRef !== undefined) renderable.contentRef = attachment.contentRef;
  if (attachment.contentUrl !== undefined) renderable.contentUrl = attachment.contentUrl;
  if (attachment.url !== undefined) renderable.url = attachment.url;
  return renderable;
}

function optionalText(record: Record<string, unknown>, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" ? value : undefined;
}

function finiteSize(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

type AttachmentSource = RenderableChatAttachment & { content?: string };

/** The well-formed entries (text id, name and type) of a list that arrived from the gateway. */
function wellFormedAttachments(value: unknown): AttachmentSource[] {
  if (!Array.isArray(value)) return [];
  const result: AttachmentSource[] = [];
  for (const entry of value as unknown[]) {
    if (typeof entry !== "object" || entry === null) continue;
    const record = entry as Record<string, unknown>;
    const id = optionalText(record, "id");
    const name = optionalText(record, "name");
    const type = optionalText(record, "type");
    if (id === undefined || name === undefined || type === undefined) continue;
    result.push({
      id,
      name,
      type,
      size: finiteSize(record.size),
      preview: optionalText(record, "preview"),
      contentRef: optionalText(record, "contentRef"),
      contentUrl: optionalText(record, "contentUrl"),
      url: optionalText(record, "url"),
      content: optionalText(record, "content"),
    });
  }
  return result;
}

/** Renderable records of the well-formed entries of a list that arrived from the gateway. */
export function normalizeRenderableAttachments(value: unknown): RenderableChatAttachment[] {
  return wellFormedAttachments(value).map(toRenderableAttachment);
}

/** The same entries as stored with a message: renderable, with their content (else empty). */
export function normalizeStoredAttachments(value: unknown): ChatAttachment[] {
  return wellFormedAttachments(value).map((source) => ({
    ...toRenderableAttachment(source),
    content: source.content ?? "",
  }));
}

export function formatAttachmentSize(bytes: number): string {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  if (bytes >= 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${bytes} B`;
}

/** The prompt of a turn that carries files but no text. */
export function buildAttachmentPrompt(
  attachments: readonly Pick<ChatAttachment, "name">[],
): string {
  if (attachments.length === 0) return "";
  if (attachments.length === 1)
    return `Please review the attached file: ${attachments[0]?.name ?? ""}`;
  return `Please review the attached files: ${attachments.map((a) => a.name).join(", ")}`;
}
