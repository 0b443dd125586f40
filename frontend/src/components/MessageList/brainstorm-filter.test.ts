import { describe, expect, it } from "vitest";
import type { TimelineItem } from "../../lib/timeline-types";
import { filterBrainstormQuestions } from "./brainstorm-filter";

const question = (id: string, ts: number, topic: string): TimelineItem => ({
  kind: "workflow-phase",
  phase: "brainstorm.question",
  id,
  ts,
  content: `Which ${topic}?\nA) Small change\nB) Rewrite the ${topic}\nC) Leave it`,
});
const user = (id: string, ts: number, content: string): TimelineItem => ({
  kind: "user-text",
  id,
  ts,
  content,
});
const note = (id: string, ts: number): TimelineItem => ({
  kind: "system-notice",
  id,
  ts,
  variant: "info",
  text: "note",
});

const THREE = [
  question("q1", 10, "parser"),
  question("q2", 11, "store"),
  question("q3", 12, "view"),
];

const shownIds = (items: TimelineItem[]) => filterBrainstormQuestions(items).map((item) => item.id);

describe("brainstorm questions one at a time", () => {
  it.each([
    ["no answer shows the first question only", [], ["q1"]],
    ["the key 'B' answers the first", [user("u1", 20, "B")], ["q1", "q2", "u1"]],
    ["the full answer text counts", [user("u1", 20, "B) Rewrite the parser")], ["q1", "q2", "u1"]],
    ["the label alone counts", [user("u1", 20, "rewrite the parser")], ["q1", "q2", "u1"]],
    ["an answer older than the question does not count", [user("u1", 5, "B")], ["q1", "u1"]],
    ["a text that matches no choice does not count", [user("u1", 20, "maybe later")], ["q1", "u1"]],
    [
      "two answers show all three",
      [user("u1", 20, "A"), user("u2", 21, "c")],
      ["q1", "q2", "q3", "u1", "u2"],
    ],
  ])("%s", (_name, answers, expected) => {
    expect(shownIds([...THREE, ...answers])).toEqual(expected);
  });

  it("draws everything when at most one question has choices", () => {
    const plain: TimelineItem = {
      kind: "workflow-phase",
      phase: "brainstorm.question",
      id: "open",
      ts: 1,
      content: "What do you want?",
    };
    const items = [question("q1", 1, "parser"), plain, note("n", 2)];
    expect(filterBrainstormQuestions(items)).toBe(items);
  });
});
