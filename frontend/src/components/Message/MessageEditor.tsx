import { useLayoutEffect, useRef, type KeyboardEvent } from "react";
import { browserPlatform, isApplePlatform } from "../../lib/platform";

const MAX_EDITOR_HEIGHT = 320;

/** The inline editor of a user message; its text and busy flag are held by the caller. */
export function MessageEditor({
  text,
  busy,
  onChange,
  onCancel,
  onSend,
}: {
  text: string;
  busy: boolean;
  onChange: (text: string) => void;
  onCancel: () => void;
  onSend: () => void;
}) {
  const area = useRef<HTMLTextAreaElement>(null);
  const sendKey = isApplePlatform(browserPlatform()) ? "⌘↵" : "Ctrl+↵";

  useLayoutEffect(() => {
    const element = area.current;
    if (element === null) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);

  useLayoutEffect(() => {
    const element = area.current;
    if (element === null) return;
    element.style.height = "auto";
    element.style.height = `${Math.min(element.scrollHeight, MAX_EDITOR_HEIGHT)}px`;
  }, [text]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    } else if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      onSend();
    }
  };

  return (
    <div className="qv-message-editor">
      <textarea
        ref={area}
        value={text}
        placeholder="Edit your message…"
        aria-label="Edit your message"
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="qv-message-editor__bar">
        <span className="qv-message-editor__hints">
          <kbd>{sendKey}</kbd> to send <kbd>Esc</kbd> to cancel
        </span>
        <button type="button" className="qv-button" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          className="qv-button qv-button--primary"
          disabled={busy}
          onClick={onSend}
        >
          {busy ? "Sending…" : "Send"}
        </button>
      </div>
    </div>
  );
}
