import { describe, expect, it } from "vitest";
import { extractSkillActivations, stripQuorMarkers, stripSkillMarkers } from "./response-markers";

const skill = (slug: string, body: string) =>
  `[QUOR_SKILL_ACTIVATE slug="${slug}"]\n${body}\n[/QUOR_SKILL_ACTIVATE]`;

describe("skill activations", () => {
  it.each([
    [
      "one block with its reason",
      `${skill("pdf-tools", "Need PDF parsing")}\nThen the answer.`,
      [{ slug: "pdf-tools", reason: "Need PDF parsing" }],
    ],
    [
      "the same slug twice: the first reason",
      `${skill("pdf-tools", "first")} ${skill("pdf-tools", "second")}`,
      [{ slug: "pdf-tools", reason: "first" }],
    ],
    ["an upper-case letter", skill("Pdf-tools", "x"), []],
    ["a leading hyphen", skill("-pdf", "x"), []],
    ["65 characters", skill("a".repeat(65), "x"), []],
    ["64 characters", skill("a".repeat(64), "x"), [{ slug: "a".repeat(64), reason: "x" }]],
    ["no slug attribute", "[QUOR_SKILL_ACTIVATE]x[/QUOR_SKILL_ACTIVATE]", []],
    [
      "a later attribute of the same name wins",
      '[QUOR_SKILL_ACTIVATE slug="Bad" slug="good"]why[/QUOR_SKILL_ACTIVATE]',
      [{ slug: "good", reason: "why" }],
    ],
    [
      "a workflow block with a slug, the skill type named elsewhere",
      '[QUOR_TDD slug="tdd-kit"]red[/QUOR_TDD] mentions QUOR_SKILL_ACTIVATE',
      [{ slug: "tdd-kit", reason: "red" }],
    ],
    ["a workflow block with a slug alone", '[QUOR_TDD slug="tdd-kit"]red[/QUOR_TDD]', []],
    ["inside a fenced code block", `\`\`\`\n${skill("pdf-tools", "x")}\n\`\`\``, []],
    ["of a type outside the five", '[QUOR_OTHER slug="x"]y[/QUOR_OTHER] QUOR_SKILL_ACTIVATE', []],
    [
      "in order of appearance",
      `${skill("b", "2")} ${skill("a", "1")}`,
      [
        { slug: "b", reason: "2" },
        { slug: "a", reason: "1" },
      ],
    ],
  ])("%s", (_name, text, expected) => {
    expect(extractSkillActivations(text)).toEqual(expected);
  });
});

describe("stripping marker tags", () => {
  it.each([
    [
      "a skill block is unwrapped to its body; the line break after it stays",
      `${skill("pdf-tools", "Need PDF parsing")}\nThen the answer.`,
      "Need PDF parsing\nThen the answer.",
    ],
    ["an invalid slug still unwraps", `${skill("BAD", "why")} ok`, "why ok"],
    [
      "workflow blocks are unwrapped, their text trimmed",
      "Q: [QUOR_BRAINSTORM_Q]  Which DB?  [/QUOR_BRAINSTORM_Q] done",
      "Q: Which DB? done",
    ],
    [
      "a marker inside a fenced code block keeps its tags",
      "```\n[QUOR_TDD]red[/QUOR_TDD]\n```",
      "```\n[QUOR_TDD]red[/QUOR_TDD]\n```",
    ],
    ["a closing tag without an opening is deleted", "before [/QUOR_TDD] after", "before  after"],
    ["an opening tag never closed is deleted", 'a [QUOR_VERIFICATION kind="x"] b', "a  b"],
    [
      "a block of another type stays untouched",
      "[QUOR_OTHER]x[/QUOR_OTHER] [QUOR_TDD]y[/QUOR_TDD]",
      "[QUOR_OTHER]x[/QUOR_OTHER] y",
    ],
    [
      "a marker nested in another bracketed block loses only its tags",
      "[note][QUOR_TDD]inner[/QUOR_TDD][/note]",
      "[note]inner[/note]",
    ],
    [
      "a candidate opened inside a code span swallows up to its closing tag",
      "```[QUOR_TDD]a``` [QUOR_TDD] b [/QUOR_TDD]",
      // Not unwrapped (that would trim " b "): only its stray tags go.
      "```[QUOR_TDD]a```  b ",
    ],
    [
      "only one line break on each side of the body goes",
      "[QUOR_TDD]\n\nred\n\n[/QUOR_TDD]",
      "red",
    ],
    ["an unclosed code fence protects nothing", "``` [/QUOR_TDD]", "``` "],
  ])("%s", (_name, text, expected) => {
    expect(stripQuorMarkers(text)).toBe(expected);
  });

  it("returns text without the prefix unchanged", () => {
    const text = "plain [b]bold[/b] reply";
    expect(stripQuorMarkers(text)).toBe(text);
    expect(stripSkillMarkers(text)).toBe(text);
  });

  it("unwraps only skill blocks when asked for skill markers; other tags go as strays", () => {
    // A workflow block is not unwrapped (its body keeps its spaces), but its tags are strays.
    const text = `${skill("a", " why ")} [QUOR_TDD] red [/QUOR_TDD]`;
    expect(stripSkillMarkers(text)).toBe("why  red ");
    expect(stripQuorMarkers(text)).toBe("why red");
    expect(stripSkillMarkers("[QUOR_TDD] red [/QUOR_TDD]")).toBe("[QUOR_TDD] red [/QUOR_TDD]");
  });
});

describe("untrusted text", () => {
  // The cases that make a naive scan quadratic; each must finish at once, not freeze the page.
  it.each([
    ["unclosed opening tags", "[QUOR_TDD]x ".repeat(50_000)],
    [
      "unclosed tags of many type names",
      Array.from({ length: 50_000 }, (_, i) => `[T${String(i)}]`).join(""),
    ],
    ["unterminated attribute values", '[QUOR_TDD a="'.repeat(50_000)],
    ["closing tags only", "[/QUOR_TDD]".repeat(50_000)],
  ])("%s", (_name, text) => {
    const stripped = stripQuorMarkers(text);
    expect(stripped.includes("[QUOR_TDD]")).toBe(false);
    expect(extractSkillActivations(`${text}QUOR_SKILL_ACTIVATE`)).toEqual([]);
  });
});
