import { Component, type ErrorInfo, type ReactNode } from "react";
import { captureDesktopException } from "../lib/crash-reporter";
import "./ErrorBoundary.css";

export const STARTUP_ERROR_TEXT = "Quorvantel encountered a startup error. Please restart the app.";

interface Props {
  children: ReactNode;
}

/** Replaces the whole page after a render error; there is no retry. */
export class ErrorBoundary extends Component<Props, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    captureDesktopException(error, { componentStack: info.componentStack });
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <section className="qv-startup-error" role="alert">
        <p>{STARTUP_ERROR_TEXT}</p>
      </section>
    );
  }
}
