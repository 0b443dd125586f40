// The chat composer: a growing text area with file attachments, the "/" skill picker, the
// permission-mode menu and the notices for the next turn. It hands the finished turn to the
// chat view's send callback and keeps the draft unless the turn was taken.
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
} from "react";
import { useConductorPreflight } from "../../hooks/use-conductor-preflight";
import { useWindowFileDrops } from "../../hooks/use-window-file-drops";
import { buildAttachmentPrompt, type ChatAttachment } from "../../lib/chat-attachments";
import {
  matchActiveSlashQuery,
  replaceSlashQuery,
  selectInstalledSkillsForPicker,
  type SlashMatch,
} from "../../lib/skill-slugs";
import { useSessionStore } from "../../stores/session-store";
import { ConductorNotices } from "../conductor/ConductorNotices";
import { Icon } from "../icons";
import { steppedHighlight } from "../OptionList";
import { AttachmentChips } from "./AttachmentChips";
import { filesOf } from "./attach-files";
import { ByokToolWarning } from "./ByokToolWarning";
import { useInstalledSkills } from "./composer-places";
import { PermissionMenu } from "./PermissionMenu";
import { SkillSlashPicker } from "./SkillSlashPicker";
import { useAttachments } from "./use-attachments";
import "./composer.css";

/** How the chat view took a turn: sent, queued behind a running reply, or refused. */
export type SendResult = "sent" | "queued" | "refused";

/** A message handed to the bar to finish: a refused queued turn, a prepared prompt. */
export interface ComposerDraft {
  text: string;
  attachments?: ChatAttachment[];
}

export interface InputBarProps {
  onSend: (text: string, attachments: ChatAttachment[]) => Promise<SendResult>;
  disabled?: boolean;
  placeholder?: string;
  /** A draft on offer; the bar takes it (with `takeDraft`) once it is empty. */
  offeredDraft?: ComposerDraft | null;
  takeDraft?: () => ComposerDraft | null;
}

export const SEND_FAILED_TEXT = "Message could not be sent. Please try again.";
const MAX_TEXT_HEIGHT = 160;
const FILE_TYPES =
  "image/*,.pdf,.txt,.md,.json,.csv,.log,.js,.jsx,.ts,.tsx,.py,.java,.go,.rs,.swift,.kt,.dart,.css,.html,.xml,.yaml,.yml,.sql,.sh";

export function InputBar({
  onSend,
  disabled = false,
  placeholder = "Ask Quorvantel…",
  offeredDraft = null,
  takeDraft,
}: InputBarProps) {
  const [text, setText] = useState("");
  const [caret, setCaret] = useState(0);
  const [dragOver, setDragOver] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [highlight, setHighlight] = useState({ query: "", index: 0 });
  const submittingNow = useRef(false);
  const textArea = useRef<HTMLTextAreaElement>(null);
  const filePicker = useRef<HTMLInputElement>(null);
  const pendingCaret = useRef<number | null>(null);
  const files = useAttachments(disabled);
  const skills = useInstalledSkills();
  const conversationId = useSessionStore((state) => state.conversationId);
  const onPromptChange = useConductorPreflight(conversationId ?? "");

  useWindowFileDrops({
    onDragging: setDragOver,
    onDrop: (paths) => void files.addDroppedPaths(paths),
  });

  const match: SlashMatch | null = matchActiveSlashQuery(text, caret);
  const items =
    match === null
      ? []
      : selectInstalledSkillsForPicker(skills.entries, skills.installedIds, match.query);
  // The highlight starts over whenever the query changes.
  const highlighted = match?.query === highlight.query ? highlight.index : 0;

  useLayoutEffect(() => {
    const area = textArea.current;
    if (area === null) return;
    area.style.height = "auto";
    area.style.height = `${Math.min(area.scrollHeight, MAX_TEXT_HEIGHT)}px`;
    area.style.overflowY = area.scrollHeight > MAX_TEXT_HEIGHT ? "auto" : "hidden";
    if (pendingCaret.current !== null) {
      area.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  }, [text]);

  const empty = text === "" && files.attachments.length === 0;
  const restoreFiles = files.restore;
  useEffect(() => {
    if (offeredDraft === null || !empty || takeDraft === undefined) return;
    const draft = takeDraft();
    if (draft === null) return;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the draft comes from another store
    setText(draft.text);
    restoreFiles(draft.attachments ?? []);
    textArea.current?.focus();
  }, [offeredDraft, empty, takeDraft, restoreFiles]);

  const changeText = (next: string, nextCaret: number) => {
    setText(next);
    setCaret(nextCaret);
    onPromptChange(next);
  };

  const putCaret = (next: string, nextCaret: number) => {
    pendingCaret.current = nextCaret;
    changeText(next, nextCaret);
  };

  const commitSkill = (slug: string) => {
    if (match === null) return;
    const done = replaceSlashQuery(text, match, slug);
    putCaret(done.text, done.caret);
  };

  const submit = async () => {
    const trimmed = text.trim();
    if (disabled || submittingNow.current) return;
    if (trimmed === "" && files.attachments.length === 0) return;
    submittingNow.current = true;
    setSubmitting(true);
    const attachments = files.attachments;
    try {
      const result = await onSend(
        trimmed !== "" ? trimmed : buildAttachmentPrompt(attachments),
        attachments,
      );
      if (result !== "refused") {
        changeText("", 0);
        files.clear();
        if (filePicker.current !== null) filePicker.current.value = "";
      }
    } catch {
      files.setError(SEND_FAILED_TEXT);
    } finally {
      submittingNow.current = false;
      setSubmitting(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (match !== null && items.length > 0) {
      const index = steppedHighlight(event.key, highlighted, items.length);
      if (index !== undefined) {
        event.preventDefault();
        setHighlight({ query: match.query, index });
        return;
      }
      if (event.key === "Tab" || (event.key === "Enter" && !event.shiftKey)) {
        event.preventDefault();
        const item = items[highlighted];
        if (item !== undefined) commitSkill(item.slug);
        return;
      }
    }
    if (match !== null && event.key === "Escape") {
      event.preventDefault();
      const spaced = text[match.end] === " ";
      const next = spaced ? text : `${text.slice(0, match.end)} ${text.slice(match.end)}`;
      putCaret(next, match.end + 1);
      return;
    }
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void submit();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = filesOf(event.clipboardData);
    if (pasted.length === 0) return;
    event.preventDefault();
    void files.addFiles(pasted);
  };

  const dragHandlers = {
    onDragEnter: (event: DragEvent) => {
      if (!event.dataTransfer.types.includes("Files")) return;
      event.preventDefault();
      setDragOver(true);
    },
    onDragOver: (event: DragEvent) => {
      if (event.dataTransfer.types.includes("Files")) event.preventDefault();
    },
    onDragLeave: (event: DragEvent) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragOver(false);
    },
    onDrop: (event: DragEvent) => {
      event.preventDefault();
      setDragOver(false);
      void files.addFiles(filesOf(event.dataTransfer));
    },
  };

  const busy = disabled || submitting;
  const nothingToSend = text.trim() === "" && files.attachments.length === 0;

  return (
    <div className={`qv-composer${dragOver ? " qv-composer--drag" : ""}`} {...dragHandlers}>
      {match !== null && (
        <SkillSlashPicker
          query={match.query}
          items={items}
          highlighted={highlighted}
          onCommit={commitSkill}
        />
      )}
      <ByokToolWarning />
      <ConductorNotices onAccept={() => void submit()} />
      <AttachmentChips attachments={files.attachments} onRemove={files.remove} />
      <div className="qv-composer__box">
        <textarea
          ref={textArea}
          className="qv-composer__text"
          rows={1}
          value={text}
          placeholder={dragOver ? "Drop files to attach…" : placeholder}
          aria-label="Message"
          disabled={disabled}
          onChange={(event) => changeText(event.target.value, event.target.selectionStart)}
          onSelect={(event) => setCaret(event.currentTarget.selectionStart)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <div className="qv-composer__actions">
          <PermissionMenu disabled={busy} />
          <button
            type="button"
            className="qv-composer__icon-button"
            aria-label="Attach files"
            title="Attach files"
            disabled={busy}
            onClick={() => filePicker.current?.click()}
          >
            <Icon name="paperclip" />
          </button>
          <button
            type="button"
            className="qv-composer__send"
            aria-label="Send message"
            title="Send (Enter)"
            disabled={busy || nothingToSend}
            onClick={() => void submit()}
          >
            <Icon name="send" />
          </button>
        </div>
        <input
          ref={filePicker}
          type="file"
          multiple
          hidden
          accept={FILE_TYPES}
          data-testid="attach-input"
          onChange={(event) => void files.addFiles(Array.from(event.target.files ?? []))}
        />
      </div>
      {files.error !== null && (
        <p className="qv-composer__error" role="alert">
          {files.error}
        </p>
      )}
      {empty && (
        <p className="qv-composer__hint">
          Drag and drop images, PDFs, or code files here. You can also paste screenshots.
        </p>
      )}
      {dragOver && (
        <div className="qv-composer__overlay" aria-hidden="true">
          <strong>Drop files to attach</strong>
          <span>Images, PDFs, code — paste or drop</span>
        </div>
      )}
    </div>
  );
}
