// The composer as the chat view places it (the toolbar, then the input bar), fixed under the
// frame's main area: what the composer's browser tests and real-window check drive while the
// chat view has no place for it yet.
import { createRoot } from "react-dom/client";
import { ComposerToolbar, InputBar, type InputBarProps } from "../../src/components/composer";

export function mountComposerPanel(onSend: InputBarProps["onSend"]): void {
  const panel = document.createElement("div");
  panel.id = "composer-panel";
  Object.assign(panel.style, {
    position: "fixed",
    left: "240px",
    right: "0",
    bottom: "0",
    background: "var(--qv-surface)",
    borderTop: "1px solid var(--qv-border)",
  });
  document.body.append(panel);
  createRoot(panel).render(
    <>
      <ComposerToolbar />
      <InputBar onSend={onSend} />
    </>,
  );
}
