// Files the user drops on the window become attachments of the message being written. The
// core reads only paths its drop event reported for this window, from anywhere on the disk.
import {
  inferAttachmentMimeType,
  isImageAttachment,
  MAX_ATTACHMENT_COUNT,
  type ChatAttachment,
} from "../chat-attachments";
import { invoke } from "../native";
import { errorMessage } from "../failure-text";

/** What the core answers for a dropped file. */
export interface DroppedFilePayload {
  /** The canonical path. */
  path: string;
  name: string;
  size: number;
  /** The bytes in standard Base64. */
  content: string;
}

export function readDroppedFile(path: string): Promise<DroppedFilePayload> {
  return invoke<DroppedFilePayload>("read_dropped_file", { path });
}

export const TOO_MANY_ATTACHMENTS_TEXT = `You can attach up to ${MAX_ATTACHMENT_COUNT} files.`;

export interface DropOutcome {
  /** New attachments, to append after the existing ones. */
  added: ChatAttachment[];
  /** The first problem, to show; null when every path was attached. */
  error: string | null;
}

const duplicateKey = (attachment: Pick<ChatAttachment, "name" | "size" | "type">) =>
  `${attachment.name}:${attachment.size}:${attachment.type}`;

/**
 * Reads the dropped paths in order into attachments, as many as the message has room for;
 * a file already attached (same name, size and type) is skipped quietly.
 */
export async function processDroppedPaths(
  paths: readonly string[],
  existing: readonly ChatAttachment[],
  read: (path: string) => Promise<DroppedFilePayload> = readDroppedFile,
): Promise<DropOutcome> {
  const free = MAX_ATTACHMENT_COUNT - existing.length;
  if (free <= 0) return { added: [], error: TOO_MANY_ATTACHMENTS_TEXT };
  const seen = new Set(existing.map(duplicateKey));
  const added: ChatAttachment[] = [];
  const errors: string[] = [];
  for (const path of paths.slice(0, free)) {
    try {
      const file = await read(path);
      const type = inferAttachmentMimeType(file.name);
      const key = duplicateKey({ name: file.name, size: file.size, type });
      if (seen.has(key)) continue;
      seen.add(key);
      added.push({
        id: crypto.randomUUID(),
        name: file.name,
        type,
        size: file.size,
        content: file.content,
        ...(isImageAttachment(type) ? { preview: `data:${type};base64,${file.content}` } : {}),
      });
    } catch (error) {
      errors.push(errorMessage(error));
    }
  }
  if (paths.length > free) errors.push(TOO_MANY_ATTACHMENTS_TEXT);
  return { added, error: errors[0] ?? null };
}
