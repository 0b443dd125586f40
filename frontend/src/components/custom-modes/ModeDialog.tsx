import type { ReactNode } from "react";
import "../frame/Modal.css";

/** A modal of the custom-modes panel; its close button has its own name and can be locked. */
export function ModeDialog({
  title,
  subtitle,
  closeLabel,
  closeDisabled,
  onClose,
  children,
}: {
  title: string;
  subtitle: string;
  closeLabel: string;
  closeDisabled: boolean;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <div className="qv-modal-backdrop">
      <div className="qv-modal qv-mode-dialog" role="dialog" aria-modal="true" aria-label={title}>
        <header className="qv-modal__header">
          <h2 className="qv-modal__title">{title}</h2>
          <button
            type="button"
            className="qv-modal__close"
            aria-label={closeLabel}
            disabled={closeDisabled}
            onClick={onClose}
          >
            ×
          </button>
        </header>
        <p className="qv-mode-dialog__subtitle">{subtitle}</p>
        {children}
      </div>
    </div>
  );
}
