import { describe, expect, it } from "vitest";
import type { DesktopUiMode } from "../../types/session";
import { classifyAgentIntent, resolveEffectiveDesktopMode } from "./agent-intent";
import { classifyApprovalReply } from "./approval-reply";
import { contentMatchesBrainstormChoice, parseBrainstormChoices } from "./brainstorm-choices";
import { AGENT_INTENT_CASES, APPROVAL_REPLY_CASES } from "./classifier-cases";

const attachments = (count: number) => Array.from({ length: count }, (_, i) => ({ id: String(i) }));

describe("approval replies", () => {
  it.each(APPROVAL_REPLY_CASES)("%j is %s", (text, expected) => {
    expect(classifyApprovalReply(text)).toBe(expected);
  });
});

describe("agent intent", () => {
  it.each(AGENT_INTENT_CASES)("%j with %i attachments is %s", (text, count, expected) => {
    expect(classifyAgentIntent(text, attachments(count))).toBe(expected);
  });

  it.each<[DesktopUiMode, string, DesktopUiMode]>([
    ["cascade", "hello", "aiChat"],
    ["cascade", "fix the failing test in src/api.ts", "cascade"],
    ["cascade", "should we refactor this?", "aiChat"],
    ["cascade", "hello, fix the bug in main.ts", "cascade"],
    ["agent", "hello", "agent"],
    ["aiChat", "fix the bug", "aiChat"],
    ["plan", "hello", "plan"],
  ])("mode %s with %j sends as %s", (mode, text, expected) => {
    expect(resolveEffectiveDesktopMode(mode, text, [])).toBe(expected);
  });
});

describe("brainstorm choices", () => {
  const question = "Which approach?\r\nA) Keep the cache\nB) Drop it\n\nPick one.";

  it("splits the prompt from the choices", () => {
    expect(parseBrainstormChoices(question)).toEqual({
      prompt: "Which approach?\n\nPick one.",
      choices: [
        { key: "A", label: "Keep the cache", answer: "A) Keep the cache" },
        { key: "B", label: "Drop it", answer: "B) Drop it" },
      ],
    });
  });

  it.each([
    ["one choice line: no choices, line still out of the prompt", "Q?\nA) only", "Q?", []],
    ["three digits are no key", "Q?\n100) a\n101) b", "Q?\n100) a\n101) b", []],
    ["bullets and two-digit keys", "Q?\n- 10. ten  \n• 11: eleven", "Q?", ["10", "11"]],
    ["no label", "Q?\nA) \nB)", "Q?\nA) \nB)", []],
    ["dash separator", "Q?\na- one\nb- two", "Q?", ["a", "b"]],
  ])("%s", (_name, content, prompt, keys) => {
    const parsed = parseBrainstormChoices(content);
    expect(parsed.prompt).toBe(prompt);
    expect(parsed.choices.map((choice) => choice.key)).toEqual(keys);
  });

  const { choices } = parseBrainstormChoices(question);
  it.each([
    ["B", true],
    ["b", true],
    ["b) drop it", true],
    ["B) Drop it", true],
    ["drop it", true],
    ["A because it is faster", true],
    [") a", true],
    ["C", false],
    ["Apple", false],
    ["", false],
  ])("reply %j matches: %s", (content, expected) => {
    expect(contentMatchesBrainstormChoice(content, choices)).toBe(expected);
  });

  it("a capital I key matches its lower-case reply", () => {
    const { choices: roman } = parseBrainstormChoices("Q?\nI) first\nJ) second");
    expect(contentMatchesBrainstormChoice("i", roman)).toBe(true);
  });
});
