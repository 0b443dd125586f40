// The attachment list and the one error line of the composer, fed by the picker, pastes, drops
// inside the page and drops on the window.
import { useCallback, useRef, useState } from "react";
import type { ChatAttachment } from "../../lib/chat-attachments";
import { processDroppedPaths } from "../../lib/workspace/dropped-files";
import { addBrowserFiles, readFileAsDataUrl } from "./attach-files";

export interface Attachments {
  attachments: ChatAttachment[];
  error: string | null;
  setError: (error: string | null) => void;
  addFiles: (files: File[]) => Promise<void>;
  addDroppedPaths: (paths: string[]) => Promise<void>;
  remove: (id: string) => void;
  /** Puts a returned draft's files back in place of the current ones. */
  restore: (attachments: ChatAttachment[]) => void;
  clear: () => void;
}

export function useAttachments(disabled: boolean): Attachments {
  const [attachments, setAttachments] = useState<ChatAttachment[]>([]);
  const [error, setError] = useState<string | null>(null);
  // Reads finish after later renders: each batch starts from the latest list, which every
  // change below writes here first.
  const current = useRef<ChatAttachment[]>([]);

  const append = useCallback((added: ChatAttachment[]) => {
    if (added.length === 0) return;
    current.current = [...current.current, ...added];
    setAttachments(current.current);
  }, []);

  const addFiles = useCallback(
    async (files: File[]) => {
      if (disabled || files.length === 0) return;
      setError(null);
      const outcome = await addBrowserFiles(files, current.current, readFileAsDataUrl);
      append(outcome.added);
      setError(outcome.error);
    },
    [disabled, append],
  );

  const addDroppedPaths = useCallback(
    async (paths: string[]) => {
      if (disabled) return;
      setError(null);
      const outcome = await processDroppedPaths(paths, current.current);
      append(outcome.added);
      setError(outcome.error);
    },
    [disabled, append],
  );

  const remove = useCallback((id: string) => {
    current.current = current.current.filter((attachment) => attachment.id !== id);
    setAttachments(current.current);
  }, []);

  const restore = useCallback((restored: ChatAttachment[]) => {
    current.current = [...restored];
    setAttachments(current.current);
  }, []);

  const clear = useCallback(() => {
    current.current = [];
    setAttachments([]);
    setError(null);
  }, []);

  return { attachments, error, setError, addFiles, addDroppedPaths, remove, restore, clear };
}
