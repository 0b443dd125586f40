import { useEffect, useState } from "react";

export const COPIED_MS = 1_400;

/** Copies the text; "Copied" for a moment after a write the clipboard took. */
function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () => {
    if (text === "") return;
    navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  return (
    <button type="button" className="qv-message-toolbar__button" onClick={copy}>
      {copied ? "Copied" : "Copy"}
    </button>
  );
}

export function MessageToolbar({
  text,
  side,
  onEdit,
}: {
  text: string;
  side: "user" | "assistant";
  onEdit?: () => void;
}) {
  return (
    <div className={`qv-message-toolbar qv-message-toolbar--${side}`}>
      <CopyButton text={text} />
      {onEdit !== undefined && (
        <button type="button" className="qv-message-toolbar__button" onClick={onEdit}>
          Edit
        </button>
      )}
    </div>
  );
}
