import { useState } from "react";
import { useSendMessage } from "../../hooks/use-send-message";
import { parseBrainstormChoices } from "../../lib/chat-intent/brainstorm-choices";
import type {
  BrainstormQuestionPhaseItem,
  VerificationCheck,
  WorkflowPhaseItem,
} from "../../lib/timeline-types";
import { MarkdownRenderer } from "../MarkdownRenderer/MarkdownRenderer";

// The choice picked on each question, for as long as the page lives: a row scrolled out of the
// windowed list and back must still show its answer.
const chosenByQuestion = new Map<string, string>();

function BrainstormQuestion({ msg }: { msg: BrainstormQuestionPhaseItem }) {
  const send = useSendMessage();
  const [pending, setPending] = useState<string | null>(null);
  const [chosen, setChosen] = useState<string | null>(() => chosenByQuestion.get(msg.id) ?? null);
  const { prompt, choices } = parseBrainstormChoices(msg.content);
  if (choices.length === 0) return <MarkdownRenderer>{msg.content}</MarkdownRenderer>;

  const pick = async (key: string, answer: string) => {
    setPending(key);
    const outcome = await send(answer).catch(() => "failed" as const);
    setPending(null);
    if (outcome !== "sent") return;
    chosenByQuestion.set(msg.id, key);
    setChosen(key);
  };

  const locked = pending !== null || chosen !== null;
  return (
    <>
      <MarkdownRenderer>{prompt === "" ? msg.content : prompt}</MarkdownRenderer>
      <div className="qv-brainstorm-choices">
        {choices.map((choice) => (
          <button
            key={choice.key}
            type="button"
            className="qv-brainstorm-choice"
            data-chosen={choice.key === chosen || choice.key === pending ? "" : undefined}
            disabled={locked}
            onClick={() => void pick(choice.key, choice.answer)}
          >
            <span className="qv-brainstorm-choice__key">{choice.key}</span>
            {choice.label}
            {choice.key === pending && " Sending..."}
          </button>
        ))}
      </div>
    </>
  );
}

function checkTone(status: string): "pass" | "fail" | "other" {
  const lower = status.toLowerCase();
  return lower === "pass" || lower === "fail" ? lower : "other";
}

function VerificationChecks({ checks }: { checks: readonly VerificationCheck[] }) {
  return (
    <ul className="qv-verification">
      {checks.map((check, at) => (
        <li key={at}>
          <span className={`qv-dot qv-dot--${checkTone(check.status)}`} aria-hidden="true" />
          {check.name} · {check.status}
          {check.detail !== "" && ` — ${check.detail}`}
        </li>
      ))}
    </ul>
  );
}

function cardParts(msg: WorkflowPhaseItem): {
  heading: string;
  tone: string;
  body: React.ReactNode;
} {
  switch (msg.phase) {
    case "brainstorm.question":
      return {
        heading: "Brainstorm · question",
        tone: "brainstorm",
        body: <BrainstormQuestion msg={msg} />,
      };
    case "brainstorm.approach":
      return {
        heading: "Brainstorm · approach",
        tone: "brainstorm",
        body: <MarkdownRenderer>{msg.content}</MarkdownRenderer>,
      };
    case "verification":
      return {
        heading: "Verification",
        tone: "verification",
        body: <VerificationChecks checks={msg.checks} />,
      };
    case "tdd":
      return {
        heading: `TDD · ${msg.tddPhase.toUpperCase()}`,
        tone: "tdd",
        body: <div className="qv-tdd-detail">{msg.detail === "" ? "(no detail)" : msg.detail}</div>,
      };
  }
}

export function WorkflowCard({ msg }: { msg: WorkflowPhaseItem }) {
  const { heading, tone, body } = cardParts(msg);
  return (
    <div className="qv-message qv-message--workflow" data-kind="workflow-phase">
      <section className={`qv-workflow-card qv-workflow-card--${tone}`}>
        <h3 className="qv-workflow-card__heading">{heading}</h3>
        {body}
      </section>
    </div>
  );
}
