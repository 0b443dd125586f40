// The main screen: the conversation with its cards above the composer, the starters of an empty
// conversation, and the link's toasts. Typed messages go out at once or wait in the queue until
// the agent's current reply has started and finished.
import { useCallback, useEffect } from "react";
import { useSendMessage } from "../../hooks/use-send-message";
import type { ChatAttachment } from "../../lib/chat-attachments";
import { pendingForView, useApprovalStore } from "../../stores/approval-store";
import { queuedCount, useChatQueueStore } from "../../stores/chat-queue-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { ActivityFeed } from "../activity/ActivityFeed";
import { ApprovalCard } from "../approvals/ApprovalCard";
import { ComposerToolbar } from "../composer/ComposerToolbar";
import { InputBar } from "../composer/InputBar";
import { SidebarToggle } from "../frame/SidebarToggle";
import { MessageList } from "../MessageList/MessageList";
import { ChatHero } from "./ChatHero";
import { inputPlaceholder, linkBanner } from "./chat-link";
import { chatToasts, useChatToasts } from "./chat-toasts";
import { ToastStack } from "./ToastStack";
import { useChatLink } from "./use-chat-link";
import "./ChatPane.css";

/** Where a later part of the chat view goes; empty until it is built. */
function Place({ name }: { name: string }) {
  return <div className="qv-chat__place" data-place={name} hidden />;
}

export function ChatPane() {
  const send = useSendMessage();
  const { link, errorMessage } = useChatLink();
  const ready = link.kind === "ready";
  const streamingId = useTimelineStore((state) => state.activeStreamItemId);
  const empty = useTimelineStore((state) => state.timeline.length === 0);
  const conversationId = useSessionStore((state) => state.conversationId);
  const mode = useSessionStore((state) => state.currentMode);
  const { entries, gate, heldAfterFailure, returnedDraft, takeReturnedDraft } = useChatQueueStore();
  const queued = queuedCount(entries, conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const hasApproval = useApprovalStore(
    (state) => pendingForView(state.pending, conversationId, runtimeSessionId).length > 0,
  );

  const sendOrQueue = useCallback(
    (text: string, attachments: ChatAttachment[]) =>
      useChatQueueStore.getState().sendOrQueue(text, attachments, send),
    [send],
  );

  useEffect(() => {
    useChatQueueStore.getState().drain(send, ready);
  }, [send, ready, streamingId, gate, mode, entries, heldAfterFailure, conversationId]);

  const banner = linkBanner(link);
  const { shown, dismiss } = useChatToasts(chatToasts(banner, errorMessage));
  const placeholder = inputPlaceholder({ ready, streaming: streamingId !== null, queued, banner });

  return (
    <section className="qv-chat" data-view="chat" aria-label="Chat">
      <header className="qv-chat__header">
        <SidebarToggle />
      </header>
      {hasApproval && (
        <div className="qv-chat__approvals">
          <ApprovalCard />
        </div>
      )}
      <ActivityFeed />
      {empty && streamingId === null ? (
        <ChatHero
          disabled={!ready}
          onStart={(prompt) =>
            void sendOrQueue(prompt, []).catch((error: unknown) => {
              // A refused send keeps its own notice; only an unexpected failure lands here.
              console.warn("sending the starter prompt failed", error);
            })
          }
        />
      ) : (
        <MessageList />
      )}
      <Place name="active-skills" />
      <ComposerToolbar />
      <Place name="mobile-preview" />
      <div className="qv-chat__composer">
        <InputBar
          onSend={sendOrQueue}
          disabled={!ready}
          placeholder={placeholder}
          offeredDraft={returnedDraft}
          takeDraft={takeReturnedDraft}
        />
      </div>
      <ToastStack toasts={shown} onDismiss={dismiss} />
    </section>
  );
}
