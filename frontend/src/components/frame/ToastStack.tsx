import { useEffect } from "react";
import "./ToastStack.css";

export type ToastTone = "info" | "wait" | "error" | "success";

export interface ToastModel {
  id: string;
  title: string;
  detail?: string;
  tone: ToastTone;
  /** Dismissed by itself after this many milliseconds; without it the toast stays. */
  dismissAfterMs?: number;
}

function Toast({ toast, onDismiss }: { toast: ToastModel; onDismiss: (id: string) => void }) {
  const { id, dismissAfterMs } = toast;
  useEffect(() => {
    if (dismissAfterMs === undefined) return;
    const timer = setTimeout(() => onDismiss(id), Math.max(0, dismissAfterMs));
    return () => clearTimeout(timer);
  }, [id, dismissAfterMs, onDismiss]);
  return (
    <div className={`qv-toast qv-toast--${toast.tone}`}>
      <span className="qv-toast__dot" aria-hidden="true" />
      <div className="qv-toast__text">
        <div className="qv-toast__title">{toast.title}</div>
        {toast.detail !== undefined && <div className="qv-toast__detail">{toast.detail}</div>}
      </div>
      {dismissAfterMs === undefined && (
        <button
          type="button"
          className="qv-toast__close"
          aria-label="Dismiss"
          onClick={() => onDismiss(id)}
        >
          ×
        </button>
      )}
    </div>
  );
}

export function ToastStack({
  toasts,
  onDismiss,
}: {
  toasts: ToastModel[];
  onDismiss: (id: string) => void;
}) {
  if (toasts.length === 0) return null;
  return (
    <div className="qv-toast-stack" aria-live="polite">
      {toasts.map((toast) => (
        <Toast key={toast.id} toast={toast} onDismiss={onDismiss} />
      ))}
    </div>
  );
}
