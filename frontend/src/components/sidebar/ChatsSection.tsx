import { useState } from "react";
import { hydrateTimelineFromMessages } from "../../stores/hydrate-timeline";
import { resetConversationView } from "../../stores/conversation-view";
import { useSessionStore } from "../../stores/session-store";
import type { ConversationRecord } from "../../types/session";
import { Icon } from "../icons";
import { LabelledButton } from "../LabelledButton";
import { SectionHeader } from "./SectionHeader";
import { useChatDeletion } from "./use-chat-deletion";

export const MAX_CHATS_SHOWN = 12;

/** The row's date: short month, day, hour and minute in the user's locale. */
export function chatDate(updatedAt: number): string {
  if (!Number.isFinite(updatedAt) || updatedAt <= 0) return "Unknown";
  return new Date(updatedAt).toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

/** Conversations of the open workspace (or held in none), newest first, at most twelve. */
export function visibleChats(
  conversations: readonly ConversationRecord[],
  workspacePath: string | undefined,
): ConversationRecord[] {
  return conversations
    .filter(
      (record) =>
        workspacePath === undefined ||
        record.workspacePath === undefined ||
        record.workspacePath === workspacePath,
    )
    .slice(0, MAX_CHATS_SHOWN);
}

export function ChatsSection() {
  const [open, setOpen] = useState(true);
  const conversations = useSessionStore((state) => state.conversations);
  const workspacePath = useSessionStore((state) => state.workspace?.path);
  const activeId = useSessionStore((state) => state.conversationId);
  const { notice, remove, undo, dismiss } = useChatDeletion();
  const chats = visibleChats(conversations, workspacePath);

  const newChat = () => {
    useSessionStore.getState().startNewConversation();
    resetConversationView();
  };
  const openChat = (id: string) => {
    const session = useSessionStore.getState();
    session.selectConversation(id);
    hydrateTimelineFromMessages(useSessionStore.getState().messages);
  };

  return (
    <section className="qv-sidebar__section" aria-label="Chats">
      <SectionHeader title="Chats" open={open} onToggle={() => setOpen(!open)}>
        <LabelledButton label="New chat" className="qv-sidebar__icon-button" onClick={newChat}>
          <Icon name="plus" />
        </LabelledButton>
      </SectionHeader>
      {open && (
        <ul className="qv-sidebar__chats">
          {chats.length === 0 && <li className="qv-sidebar__empty">No chats yet</li>}
          {chats.map((chat) => (
            <li
              key={chat.id}
              className={`qv-sidebar__chat${chat.id === activeId ? " qv-sidebar__chat--active" : ""}`}
            >
              <button
                type="button"
                className="qv-sidebar__chat-open"
                aria-current={chat.id === activeId ? "true" : undefined}
                onClick={() => openChat(chat.id)}
              >
                <span className="qv-sidebar__strong">{chat.title}</span>
                <span className="qv-sidebar__muted">
                  {chatDate(chat.updatedAt)} · {chat.messageCount} messages
                </span>
              </button>
              <button
                type="button"
                className="qv-sidebar__icon-button qv-sidebar__chat-delete"
                aria-label="Delete chat"
                title={`Delete "${chat.title}"`}
                onClick={() => void remove(chat.id)}
              >
                <Icon name="trash" />
              </button>
            </li>
          ))}
        </ul>
      )}
      {notice !== null && (
        <div className="qv-sidebar__undo" role="status">
          <span className="qv-sidebar__grow">Deleted &quot;{notice.title}&quot;</span>
          <button type="button" className="qv-sidebar__link-button" onClick={undo}>
            Undo
          </button>
          <LabelledButton label="Dismiss" className="qv-sidebar__icon-button" onClick={dismiss}>
            <Icon name="close" />
          </LabelledButton>
        </div>
      )}
    </section>
  );
}
