// Turning what the user typed into the right gateway request: refused without a runtime session
// or (in agent and cascade mode) without a folder, taken as a yes or no while a tool approval
// waits in the conversation, else recorded locally and sent as a chat stream, a plan request or
// a cascade flow.
import { detectConversationLocale } from "../../i18n/conversation-locale";
import {
  buildAttachmentPrompt,
  toRenderableAttachment,
  type ChatAttachment,
} from "../../lib/chat-attachments";
import { resolveEffectiveDesktopMode } from "../../lib/chat-intent/agent-intent";
import { classifyApprovalReply, type ApprovalReply } from "../../lib/chat-intent/approval-reply";
import { batchDecisionMessage, singleDecisionMessage } from "../../lib/approvals/decision-messages";
import {
  buildCascadeCreate,
  buildChatStream,
  buildPlanGenerate,
  type ContextFile,
  type ConversationHistoryEntry,
  type DesktopSelectedContext,
  type GatewayMessage,
} from "../../lib/outgoing-messages";
import { extractInvokedSkillSlugs } from "../../lib/skill-slugs";
import { workspaceReadFile } from "../../lib/workspace-commands";
import {
  pendingForView,
  useApprovalStore,
  type PendingApproval,
} from "../../stores/approval-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useCustomModesStore } from "../../stores/custom-modes-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import type { ChatMessage, WorkspaceInfo } from "../../types/session";
import { announceActiveConversation } from "../active-conversation";
import { sendGatewayMessage } from "../send";
import { workspaceIdOf, workspacePathOf } from "../workspace-identity";
import { currentModelChoice } from "./model-choice";
import { selectedContextPlace } from "./store-places";
import { errorMessage } from "../../lib/failure-text";
import type { SendOutcome } from "../../stores/chat-queue-store";

export type { SendOutcome };

export const RUNTIME_NOT_READY =
  "Desktop runtime session is not ready yet. Wait for connection to finish and try again.";
export const CASCADE_NEEDS_FOLDER =
  "Cascade mode runs multi-step file/terminal operations. Open a folder and try again.";
export const AGENT_NEEDS_FOLDER =
  "Desktop Agent mode requires an open folder so it can run local file and terminal tools. Open a folder and try again.";
export const APPROVAL_WAITING =
  "A tool approval is waiting in this conversation. Approve or reject it before sending another message.";
export const HAND_OVER_FAILED = "Message could not be sent to the desktop runtime: ";

/** A refusal or failure goes to the error line and, as an error notice, to the chat. */
function showError(text: string): void {
  useConnectionStore.getState().setError(text);
  useTimelineStore.getState().appendSystemNotice({ variant: "error", text });
}

/** Sends one message; a failed hand-over is shown once and rethrown. */
export async function handOver(message: GatewayMessage): Promise<void> {
  try {
    await sendGatewayMessage(message);
  } catch (error) {
    const reason = errorMessage(error);
    if (!(useConnectionStore.getState().lastError ?? "").includes(reason)) {
      showError(`${HAND_OVER_FAILED}${reason}`);
    }
    throw error;
  }
}

/** The picked files' text, read in parallel; unreadable or empty files are left out. */
async function readContextFiles(
  workspace: WorkspaceInfo | null,
  selected: DesktopSelectedContext | null,
): Promise<ContextFile[]> {
  const root = workspacePathOf(workspace);
  if (root === null || selected === null) return [];
  const read = await Promise.all(
    selected.files.map(async ({ relPath }) => {
      try {
        return { path: relPath, content: await workspaceReadFile(root, relPath) };
      } catch {
        // A file that cannot be read is dropped from the context without a message.
        return { path: relPath, content: "" };
      }
    }),
  );
  const seen = new Set<string>();
  return read.filter(({ path, content }) => {
    if (content === "" || seen.has(path)) return false;
    seen.add(path);
    return true;
  });
}

/** Approvals waiting in the active conversation for this runtime session. */
function pendingHere(conversationId: string | null, runtimeSessionId: string): PendingApproval[] {
  return pendingForView(useApprovalStore.getState().pending, conversationId, runtimeSessionId);
}

function decisionFor(approval: PendingApproval, reply: ApprovalReply): GatewayMessage {
  if (approval.kind === "batch") {
    const approved = reply === "approve" ? approval.batch.map(({ id }) => id) : [];
    return batchDecisionMessage(approval, new Set(approved));
  }
  return singleDecisionMessage(approval, reply === "approve" ? "approved" : "rejected");
}

async function answerApprovals(
  text: string,
  reply: ApprovalReply,
  approvals: PendingApproval[],
): Promise<void> {
  const id = crypto.randomUUID();
  const ts = Date.now();
  useSessionStore
    .getState()
    .appendMessage({ id, role: "user", content: text, ts, origin: "desktop" });
  useTimelineStore.getState().appendUserText({ id, content: text, ts, origin: "desktop" });
  await Promise.all(approvals.map((approval) => handOver(decisionFor(approval, reply))));
}

/** The conversation so far, as the gateway reads it. */
export function historyOf(messages: readonly ChatMessage[]): ConversationHistoryEntry[] {
  return messages
    .filter((message) => message.content.trim() !== "")
    .map((message) => ({
      role: message.role,
      content: message.content,
      ...(message.attachments !== undefined && message.attachments.length > 0
        ? { images: message.attachments }
        : {}),
    }));
}

/** Sends one chat turn. Resolves "sent" or "refused"; rejects when handing it over failed. */
export async function sendChatTurn(
  rawText: string,
  attachments: ChatAttachment[] = [],
): Promise<SendOutcome> {
  const trimmed = rawText.trim();
  const selected = selectedContextPlace.current()?.payload() ?? null;
  const contextFiles = await readContextFiles(useSessionStore.getState().workspace, selected);
  const text = trimmed !== "" ? trimmed : buildAttachmentPrompt(attachments);
  if (text === "") return "refused";

  // From here on the live state counts: a change made while the files were read applies.
  const session = useSessionStore.getState();
  const locale = detectConversationLocale(text, session.conversationLocale);
  session.setConversationLocale(locale);
  const { runtimeSessionId, workspace, currentMode, permissionMode } = session;
  if (runtimeSessionId === null || runtimeSessionId === "") {
    useConnectionStore.getState().setError(RUNTIME_NOT_READY);
    return "refused";
  }
  const workspaceRoot = workspacePathOf(workspace);
  if ((currentMode === "agent" || currentMode === "cascade") && workspaceRoot === null) {
    showError(currentMode === "cascade" ? CASCADE_NEEDS_FOLDER : AGENT_NEEDS_FOLDER);
    return "refused";
  }

  const approvals = pendingHere(session.conversationId, runtimeSessionId);
  if (approvals.length > 0) {
    const reply = classifyApprovalReply(trimmed);
    if (reply === null) {
      showError(APPROVAL_WAITING);
      return "refused";
    }
    await answerApprovals(trimmed, reply, approvals);
    return "sent";
  }

  const isNew = session.conversationId === null;
  const conversationId = session.conversationId ?? crypto.randomUUID();
  const messageId = crypto.randomUUID();
  const history = historyOf(session.messages);
  if (isNew) session.setConversationId(conversationId);
  const ts = Date.now();
  useSessionStore.getState().appendMessage({
    id: messageId,
    role: "user",
    content: text,
    ts,
    origin: "desktop",
    ...(attachments.length > 0 ? { attachments } : {}),
  });
  useTimelineStore.getState().appendUserText({
    id: messageId,
    content: text,
    ts,
    origin: "desktop",
    ...(attachments.length > 0 ? { attachments: attachments.map(toRenderableAttachment) } : {}),
  });

  const workspaceId = workspaceIdOf(workspace);
  const mode =
    permissionMode === "plan"
      ? "plan"
      : resolveEffectiveDesktopMode(currentMode, text, attachments);
  const { provider, model, byokRouting } = currentModelChoice();
  const common = {
    conversationId,
    targetSession: runtimeSessionId,
    workspaceId,
    workspaceRoot,
    provider,
    model,
    byokRouting,
    conversationLocale: locale,
  };

  let request: GatewayMessage;
  if (mode === "plan") {
    request = buildPlanGenerate({
      ...common,
      text,
      contextFiles,
      selectedWorkspaceContext: selected,
      images: attachments,
      messageId,
      requestId: messageId,
      permissionMode,
    });
  } else if (mode === "cascade") {
    request = buildCascadeCreate({
      ...common,
      prompt: text,
      ...(contextFiles.length > 0 || selected !== null
        ? {
            context: {
              files: contextFiles,
              ...(selected === null ? {} : { selectedWorkspaceContext: selected }),
            },
          }
        : {}),
      images: attachments,
    });
  } else {
    request = buildChatStream({
      ...common,
      text,
      images: attachments,
      history,
      modeId: useCustomModesStore.getState().activeModeId,
      permissionMode,
      mode,
      contextFiles,
      selectedWorkspaceContext: selected,
      requestId: messageId,
      messageId,
      invokedSkills: extractInvokedSkillSlugs(text),
    });
  }

  if (isNew)
    await announceActiveConversation(conversationId, runtimeSessionId, workspaceId, handOver);
  await handOver(request);
  return "sent";
}
