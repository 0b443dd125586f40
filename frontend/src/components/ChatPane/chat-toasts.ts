// The chat view's toasts and which of them the user (or their own timer) closed. A closed toast
// stays closed only for the problem it told about: the same toast id with another problem, or
// with the problem back after it had gone, shows again.
import { useCallback, useState } from "react";
import type { LinkBanner, ToastTone } from "./chat-link";

export const ERROR_TOAST_MS = 8_000;

export interface ChatToast {
  id: "runtime" | "last-error";
  /** What the toast tells about; a dismissal holds for this key only. */
  key: string;
  title: string;
  detail: string;
  tone: ToastTone;
  autoCloseMs?: number;
}

export function chatToasts(banner: LinkBanner | null, errorMessage: string | null): ChatToast[] {
  const toasts: ChatToast[] = [];
  if (banner !== null) {
    toasts.push({ id: "runtime", key: banner.title, ...banner });
  }
  if (errorMessage !== null) {
    toasts.push({
      id: "last-error",
      key: errorMessage,
      title: "Something went wrong",
      detail: errorMessage,
      tone: "error",
      autoCloseMs: ERROR_TOAST_MS,
    });
  }
  return toasts;
}

type Dismissed = Partial<Record<ChatToast["id"], string>>;

/** Dismissals kept while they still match a shown problem; a gone problem forgets its dismissal. */
export function pruneDismissed(dismissed: Dismissed, current: readonly ChatToast[]): Dismissed {
  const kept: Dismissed = {};
  for (const toast of current) {
    if (dismissed[toast.id] === toast.key) kept[toast.id] = toast.key;
  }
  return kept;
}

/** The toasts to show now and the function that closes one. */
export function useChatToasts(current: readonly ChatToast[]): {
  shown: ChatToast[];
  dismiss: (toast: ChatToast) => void;
} {
  const [dismissed, setDismissed] = useState<Dismissed>({});
  // Forgetting a dismissal whose problem has gone happens during render, so the problem coming
  // back in the very next change shows again.
  const pruned = pruneDismissed(dismissed, current);
  if (Object.keys(pruned).length !== Object.keys(dismissed).length) setDismissed(pruned);
  const dismiss = useCallback(
    (toast: ChatToast) => setDismissed((previous) => ({ ...previous, [toast.id]: toast.key })),
    [],
  );
  return { shown: current.filter((toast) => pruned[toast.id] !== toast.key), dismiss };
}
