import { useResendActions } from "../../hooks/use-resend-actions";
import type { UserTextItem } from "../../lib/timeline-types";
import { useSessionStore } from "../../stores/session-store";
import { AttachmentTray } from "./AttachmentTray";
import { useEditStore } from "./edit-state";
import { MessageEditor } from "./MessageEditor";
import { MessageToolbar } from "./MessageToolbar";

const ORIGIN_LABELS: Readonly<Record<string, string>> = { codex: "Codex" };

/** "from Codex", "from mobile"; nothing for the desktop's own turns. */
export function originLine(origin: string | undefined): string | null {
  if (origin === undefined || origin === "" || origin === "desktop") return null;
  return `from ${ORIGIN_LABELS[origin] ?? origin}`;
}

function UserEditor({ msg }: { msg: UserTextItem }) {
  const { editAndResend } = useResendActions();
  const editing = useEditStore((state) => state.editing);
  const { update, setBusy, stop } = useEditStore.getState();
  if (editing === null) return null;

  const send = async () => {
    if (editing.busy) return;
    const trimmed = editing.text.trim();
    if (trimmed === "" || trimmed === msg.content.trim()) {
      stop();
      return;
    }
    const stored = useSessionStore.getState().messages.find((message) => message.id === msg.id);
    setBusy(true);
    // A refusal or failure keeps the editor open: the cut messages are back and the text stays.
    const outcome = await editAndResend(msg.id, trimmed, stored?.attachments ?? []).catch(
      () => "failed" as const,
    );
    if (outcome === "sent" || outcome === "missing") stop();
    else setBusy(false);
  };

  return (
    <MessageEditor
      text={editing.text}
      busy={editing.busy}
      onChange={update}
      onCancel={stop}
      onSend={() => void send()}
    />
  );
}

export function UserMessage({ msg }: { msg: UserTextItem }) {
  const editingThis = useEditStore((state) => state.editing?.id === msg.id);
  const origin = originLine(msg.origin);
  return (
    <div className="qv-message qv-message--user" data-kind="user-text">
      {editingThis ? (
        <UserEditor msg={msg} />
      ) : (
        <>
          <MessageToolbar
            text={msg.content}
            side="user"
            onEdit={() => useEditStore.getState().start(msg.id, msg.content)}
          />
          <div className="qv-user-bubble">
            {msg.attachments !== undefined && msg.attachments.length > 0 && (
              <AttachmentTray attachments={msg.attachments} />
            )}
            <div className="qv-user-bubble__text">{msg.content}</div>
          </div>
        </>
      )}
      {origin !== null && <div className="qv-message__origin">{origin}</div>}
    </div>
  );
}
