// Files the user picks, pastes or drops inside the page become attachments of the message being
// written: duplicates skipped, at most ten per message, none over 10 MiB.
import {
  inferAttachmentMimeType,
  isImageAttachment,
  MAX_ATTACHMENT_BYTES,
  MAX_ATTACHMENT_COUNT,
  type ChatAttachment,
} from "../../lib/chat-attachments";
import { TOO_MANY_ATTACHMENTS_TEXT } from "../../lib/workspace/dropped-files";

/** What the bar needs of a browser file. */
export interface BrowserFile {
  name: string;
  size: number;
  /** The browser's MIME type; empty when it does not know. */
  type: string;
}

export interface AddOutcome {
  /** New attachments, to append after the existing ones. */
  added: ChatAttachment[];
  /** The error line to show; null for none. */
  error: string | null;
}

const MAX_MIB = MAX_ATTACHMENT_BYTES / (1024 * 1024);

export function oversizeText(names: readonly string[]): string {
  return `${names.join(", ")} exceeded the ${MAX_MIB} MB limit.`;
}

export const couldNotReadText = (name: string) => `Could not read ${name}`;

function typeOf(file: BrowserFile): string {
  return file.type !== "" ? file.type : inferAttachmentMimeType(file.name);
}

const keyOf = (name: string, size: number, type: string) => `${name}\u0000${size}\u0000${type}`;

/** Reads a file as a data URL ("data:<type>;base64,<content>"). */
export type ReadAsDataUrl<F> = (file: F) => Promise<string>;

/**
 * Turns browser files into attachments after the existing ones. A file that cannot be read
 * attaches none of the batch.
 */
export async function addBrowserFiles<F extends BrowserFile>(
  files: readonly F[],
  existing: readonly ChatAttachment[],
  readAsDataUrl: ReadAsDataUrl<F>,
): Promise<AddOutcome> {
  const attached = new Set(existing.map((a) => keyOf(a.name, a.size, a.type)));
  const fresh = files.filter((file) => !attached.has(keyOf(file.name, file.size, typeOf(file))));
  if (fresh.length === 0) return { added: [], error: null };
  const free = MAX_ATTACHMENT_COUNT - existing.length;
  if (free <= 0) return { added: [], error: TOO_MANY_ATTACHMENTS_TEXT };
  const accepted = fresh.slice(0, free);
  const oversize = fresh.filter((file) => file.size > MAX_ATTACHMENT_BYTES);
  let error: string | null = null;
  if (fresh.length > free) error = TOO_MANY_ATTACHMENTS_TEXT;
  if (oversize.length > 0) error = oversizeText(oversize.map((file) => file.name));
  const added: ChatAttachment[] = [];
  for (const file of accepted.filter((f) => f.size <= MAX_ATTACHMENT_BYTES)) {
    let dataUrl: string;
    try {
      dataUrl = await readAsDataUrl(file);
    } catch {
      return { added: [], error: couldNotReadText(file.name) };
    }
    const type = typeOf(file);
    added.push({
      id: crypto.randomUUID(),
      name: file.name,
      type,
      size: file.size,
      content: dataUrl.slice(dataUrl.indexOf(",") + 1),
      ...(isImageAttachment(type) ? { preview: dataUrl } : {}),
    });
  }
  return { added, error };
}

/** The browser's own reader. */
export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      if (typeof reader.result === "string") resolve(reader.result);
      else reject(new Error("unexpected read result"));
    };
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(file);
  });
}

/** The files a paste or drop carries: its file list, else its items of kind file. */
export function filesOf(transfer: DataTransfer | null): File[] {
  if (transfer === null) return [];
  if (transfer.files.length > 0) return Array.from(transfer.files);
  return Array.from(transfer.items)
    .filter((item) => item.kind === "file")
    .map((item) => item.getAsFile())
    .filter((file): file is File => file !== null);
}
