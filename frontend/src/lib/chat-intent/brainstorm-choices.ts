// A brainstorm question from the agent drawn as choice buttons: its prompt, its lettered or
// numbered choices, and whether a user's reply answers one of them.
import { plainLowerCase, turkishLowerCase } from "./lower-case";

export interface BrainstormChoice {
  key: string;
  label: string;
  /** What picking the choice sends. */
  answer: string;
}

const CHOICE_LINE = /^\s*(?:[-*•]\s*)?([A-Za-z]|[0-9]{1,2})[).:-]\s+(\S(?:.*\S)?)\s*$/u;

export function parseBrainstormChoices(content: string): {
  prompt: string;
  choices: BrainstormChoice[];
} {
  const promptLines: string[] = [];
  const choices: BrainstormChoice[] = [];
  for (const line of content.split(/\r?\n/)) {
    const match = CHOICE_LINE.exec(line);
    const key = match?.[1];
    const label = match?.[2];
    if (key === undefined || label === undefined) promptLines.push(line);
    else choices.push({ key, label, answer: `${key}) ${label}` });
  }
  return { prompt: promptLines.join("\n").trim(), choices: choices.length >= 2 ? choices : [] };
}

function normalise(text: string, lower: (text: string) => string): string {
  return lower(text.trim())
    .replace(/^[)\].:-]+/, "")
    .replace(/[)\].:-]+/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

function matchesUnder(
  content: string,
  choices: readonly BrainstormChoice[],
  lower: (text: string) => string,
): boolean {
  const said = normalise(content, lower);
  return choices.some((choice) => {
    const key = normalise(choice.key, lower);
    return (
      said === normalise(choice.answer, lower) ||
      said === key ||
      said === normalise(choice.label, lower) ||
      said.startsWith(`${key} `)
    );
  });
}

export function contentMatchesBrainstormChoice(
  content: string,
  choices: readonly BrainstormChoice[],
): boolean {
  return [turkishLowerCase, plainLowerCase].some((lower) => matchesUnder(content, choices, lower));
}
