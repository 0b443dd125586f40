// Brainstorm questions with choices appear one at a time: each waits until the user has
// answered the one before it.
import {
  contentMatchesBrainstormChoice,
  parseBrainstormChoices,
  type BrainstormChoice,
} from "../../lib/chat-intent/brainstorm-choices";
import type { TimelineItem } from "../../lib/timeline-types";

interface ChoiceQuestion {
  item: TimelineItem;
  choices: BrainstormChoice[];
}

function choiceQuestions(items: readonly TimelineItem[]): ChoiceQuestion[] {
  const questions: ChoiceQuestion[] = [];
  for (const item of items) {
    if (item.kind !== "workflow-phase" || item.phase !== "brainstorm.question") continue;
    const { choices } = parseBrainstormChoices(item.content);
    if (choices.length > 0) questions.push({ item, choices });
  }
  return questions;
}

/** The items to draw: every item but the choice questions after the first unanswered one. */
export function filterBrainstormQuestions(items: readonly TimelineItem[]): readonly TimelineItem[] {
  const questions = choiceQuestions(items);
  if (questions.length <= 1) return items;
  let answered = 0;
  for (const item of items) {
    const next = questions[answered];
    if (next === undefined) break;
    if (
      item.kind === "user-text" &&
      item.ts >= next.item.ts &&
      contentMatchesBrainstormChoice(item.content, next.choices)
    ) {
      answered += 1;
    }
  }
  const hidden = new Set(questions.slice(answered + 1).map((question) => question.item));
  return hidden.size === 0 ? items : items.filter((item) => !hidden.has(item));
}
