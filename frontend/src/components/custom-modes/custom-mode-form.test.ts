import { describe, expect, it } from "vitest";
import {
  customModeFieldError,
  draftFromFields,
  fieldsFrom,
  generatorDescriptionError,
  type CustomModeFields,
} from "./custom-mode-form";

const VALID: CustomModeFields = {
  ...fieldsFrom(null),
  name: "Reviewer",
  systemPrompt: "Review carefully.",
};

describe("customModeFieldError", () => {
  it.each<[string, Partial<CustomModeFields>, string | null]>([
    ["valid fields", {}, null],
    ["blank name", { name: "  " }, "Mode name is required."],
    ["blank name and icon: the name first", { name: "", icon: "" }, "Mode name is required."],
    ["blank icon", { icon: " " }, "Icon is required."],
    ["blank system prompt", { systemPrompt: " \n " }, "System prompt is required."],
    ["temperature 2 passes", { temperature: "2" }, null],
    ["temperature 0 passes", { temperature: " 0 " }, null],
    ["temperature 2.5", { temperature: "2.5" }, "Temperature must be between 0 and 2."],
    ["temperature -0.1", { temperature: "-0.1" }, "Temperature must be between 0 and 2."],
    ["temperature not a number", { temperature: "warm" }, "Temperature must be between 0 and 2."],
    [
      "temperature checked before max tokens",
      { temperature: "3", maxTokens: "1" },
      "Temperature must be between 0 and 2.",
    ],
    ["max tokens 99", { maxTokens: "99" }, "Max tokens must be between 100 and 32000."],
    ["max tokens 100 passes", { maxTokens: "100" }, null],
    ["max tokens 32000 passes", { maxTokens: "32000" }, null],
    ["max tokens 32001", { maxTokens: "32001" }, "Max tokens must be between 100 and 32000."],
    ["max tokens not a number", { maxTokens: "lots" }, "Max tokens must be between 100 and 32000."],
  ])("%s", (_name, change, error) => {
    expect(customModeFieldError({ ...VALID, ...change })).toBe(error);
  });
});

describe("draftFromFields", () => {
  it("trims, splits the tool lists and leaves empty settings out", () => {
    expect(
      draftFromFields({
        ...VALID,
        name: " Reviewer ",
        description: " Reads first. ",
        systemPrompt: "  Keep as typed  ",
        allowedTools: "read_file, , list_files ,",
        deniedTools: "",
        autoApprove: " read_file ",
        preferredModel: "  ",
        temperature: "",
        maxTokens: " 4096 ",
      }),
    ).toEqual({
      name: "Reviewer",
      icon: "sparkles",
      description: "Reads first.",
      systemPrompt: "  Keep as typed  ",
      allowedTools: ["read_file", "list_files"],
      deniedTools: [],
      maxTokens: 4096,
      autoApprove: ["read_file"],
      isPublic: false,
    });
  });

  it("starts from a mode's settings, lists joined by commas", () => {
    const fields = fieldsFrom({
      name: "A",
      icon: "eye",
      description: "",
      systemPrompt: "p",
      allowedTools: ["read_file", "list_files"],
      deniedTools: [],
      temperature: 0.2,
      autoApprove: [],
      isPublic: true,
    });
    expect(fields).toMatchObject({
      icon: "eye",
      allowedTools: "read_file, list_files",
      temperature: "0.2",
      maxTokens: "",
      isPublic: true,
    });
  });
});

describe("generatorDescriptionError", () => {
  it.each([
    ["", "Describe the mode you want to generate."],
    ["   ", "Describe the mode you want to generate."],
    [`  ${"a".repeat(500)}  `, null],
    ["a".repeat(501), "Description must be 500 characters or fewer."],
    ["A careful reviewer.", null],
  ])("%j", (description, error) => {
    expect(generatorDescriptionError(description)).toBe(error);
  });
});
