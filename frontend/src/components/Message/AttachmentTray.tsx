import { formatAttachmentSize, type RenderableChatAttachment } from "../../lib/chat-attachments";

/** The text after the last "."; the whole name when there is none. */
export function attachmentExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? name : name.slice(dot + 1);
}

function kindText(type: string): string {
  return type.startsWith("image/") ? "Image" : type;
}

export function AttachmentTray({
  attachments,
}: {
  attachments: readonly RenderableChatAttachment[];
}) {
  return (
    <div className="qv-attachments">
      {attachments.map((attachment) =>
        attachment.preview === undefined ? (
          <div key={attachment.id} className="qv-attachment-tile">
            <span className="qv-attachment-tile__ext">{attachmentExtension(attachment.name)}</span>
            <span className="qv-attachment-tile__name">{attachment.name}</span>
            <span className="qv-attachment-tile__meta">
              {kindText(attachment.type)} · {formatAttachmentSize(attachment.size)}
            </span>
          </div>
        ) : (
          <figure key={attachment.id} className="qv-attachment-image">
            <img src={attachment.preview} alt={attachment.name} />
            <figcaption>
              {attachment.name} · {formatAttachmentSize(attachment.size)}
            </figcaption>
          </figure>
        ),
      )}
    </div>
  );
}
