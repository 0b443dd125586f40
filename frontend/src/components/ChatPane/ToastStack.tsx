import { useEffect, useEffectEvent } from "react";
import { Icon } from "../icons";
import type { ChatToast } from "./chat-toasts";

function Toast({ toast, onDismiss }: { toast: ChatToast; onDismiss: (toast: ChatToast) => void }) {
  // The stack keys each toast by its problem, so the timer runs once per problem shown.
  const closeByItself = useEffectEvent(() => onDismiss(toast));
  const { autoCloseMs } = toast;
  useEffect(() => {
    if (autoCloseMs === undefined) return undefined;
    const timer = setTimeout(closeByItself, autoCloseMs);
    return () => clearTimeout(timer);
  }, [autoCloseMs]);
  return (
    <div
      className={`qv-toast qv-toast--${toast.tone}`}
      role={toast.tone === "error" ? "alert" : "status"}
      data-toast={toast.id}
    >
      <div className="qv-toast__text">
        <strong>{toast.title}</strong>
        <span>{toast.detail}</span>
      </div>
      <button
        type="button"
        className="qv-icon-button"
        aria-label="Dismiss"
        onClick={() => onDismiss(toast)}
      >
        <Icon name="close" />
      </button>
    </div>
  );
}

export function ToastStack({
  toasts,
  onDismiss,
}: {
  toasts: readonly ChatToast[];
  onDismiss: (toast: ChatToast) => void;
}) {
  if (toasts.length === 0) return null;
  return (
    <div className="qv-toast-stack">
      {toasts.map((toast) => (
        <Toast key={`${toast.id}:${toast.key}`} toast={toast} onDismiss={onDismiss} />
      ))}
    </div>
  );
}
