import { I18nProvider } from "@lingui/react";
import { Provider as AtomProvider } from "jotai";
import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { pageAtomStore } from "../atoms/atom-store";
import { ErrorBoundary } from "../components/ErrorBoundary";
import { i18n } from "../i18n/catalog";

/** Renders a window's root view inside the providers every window shares. */
export function renderPage(container: HTMLElement, content: ReactNode): void {
  createRoot(container).render(
    <StrictMode>
      <AtomProvider store={pageAtomStore}>
        <I18nProvider i18n={i18n}>
          <ErrorBoundary>{content}</ErrorBoundary>
        </I18nProvider>
      </AtomProvider>
    </StrictMode>,
  );
}
