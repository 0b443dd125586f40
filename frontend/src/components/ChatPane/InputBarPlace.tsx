// Stands where the composer's input bar goes until it is part of the page: a text box that sends
// through the same send-or-queue step (Enter sends, Shift+Enter breaks the line).
import { useEffect, useState, type KeyboardEvent } from "react";
import { useChatQueueStore, type SendOrQueueOutcome } from "../../stores/chat-queue-store";
import type { ChatAttachment } from "../../lib/chat-attachments";

export function InputBarPlace({
  onSend,
  disabled,
  placeholder,
}: {
  onSend: (text: string, attachments: ChatAttachment[]) => Promise<SendOrQueueOutcome>;
  disabled: boolean;
  placeholder: string;
}) {
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const returned = useChatQueueStore((state) => state.returnedDraft);

  useEffect(() => {
    if (returned === null || text !== "") return;
    const draft = useChatQueueStore.getState().takeReturnedDraft();
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the draft comes from the queue store
    if (draft !== null) setText(draft.text);
  }, [returned, text]);

  const submit = async () => {
    const trimmed = text.trim();
    if (disabled || busy || trimmed === "") return;
    setBusy(true);
    setError(null);
    try {
      const outcome = await onSend(trimmed, []);
      if (outcome !== "refused") setText("");
    } catch {
      setError("Message could not be sent. Please try again.");
    } finally {
      setBusy(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void submit();
    }
  };

  return (
    <div className="qv-input-place">
      {error !== null && <div className="qv-input-place__error">{error}</div>}
      <textarea
        aria-label="Message"
        rows={2}
        value={text}
        disabled={disabled}
        placeholder={placeholder}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
