import { useEffect, type ReactNode } from "react";
import "./Modal.css";

/** A dialog over the page: closes on its close button, a click outside it and, if asked, Escape. */
export function Modal({
  title,
  onClose,
  closeOnEscape = false,
  className,
  children,
}: {
  title: string;
  onClose: () => void;
  closeOnEscape?: boolean;
  className?: string;
  children: ReactNode;
}) {
  useEffect(() => {
    if (!closeOnEscape) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [closeOnEscape, onClose]);

  return (
    <div
      className="qv-modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className={`qv-modal ${className ?? ""}`}
        role="dialog"
        aria-modal="true"
        aria-label={title}
      >
        <header className="qv-modal__header">
          <h2 className="qv-modal__title">{title}</h2>
          <button type="button" className="qv-modal__close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        </header>
        {children}
      </div>
    </div>
  );
}
