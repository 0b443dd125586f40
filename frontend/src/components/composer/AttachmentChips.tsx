import { formatAttachmentSize, type ChatAttachment } from "../../lib/chat-attachments";
import { Icon } from "../icons";

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toUpperCase();
}

/** The attached files: preview or extension, name, size and a remove button. */
export function AttachmentChips({
  attachments,
  onRemove,
}: {
  attachments: readonly ChatAttachment[];
  onRemove: (id: string) => void;
}) {
  if (attachments.length === 0) return null;
  return (
    <ul className="qv-composer__chips" aria-label="Attachments">
      {attachments.map((attachment) => (
        <li key={attachment.id} className="qv-composer__chip" data-testid="attachment-chip">
          {attachment.preview !== undefined ? (
            <img className="qv-composer__chip-thumb" src={attachment.preview} alt="" />
          ) : (
            <span className="qv-composer__chip-ext">{extensionOf(attachment.name)}</span>
          )}
          <span className="qv-composer__chip-text">
            <span className="qv-composer__chip-name">{attachment.name}</span>
            <span className="qv-composer__chip-size">{formatAttachmentSize(attachment.size)}</span>
          </span>
          <button
            type="button"
            className="qv-composer__chip-remove"
            aria-label={`Remove ${attachment.name}`}
            onClick={() => onRemove(attachment.id)}
          >
            <Icon name="close" />
          </button>
        </li>
      ))}
    </ul>
  );
}
