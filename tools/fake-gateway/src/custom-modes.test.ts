import { describe, expect, it } from "vitest";
import { CustomModeBook, GENERATION_USAGE } from "./custom-modes.js";

describe("custom modes", () => {
  it("answers the panel's switch and stays silent for the composer's", () => {
    const book = new CustomModeBook();
    expect(book.answer("mode.switch", { modeId: "builtin-reviewer" })).toMatchObject([
      {
        type: "custom_modes_response",
        data: { type: "mode_switched", mode: { name: "Reviewer" } },
      },
    ]);
    expect(
      book.answer("mode.switch", {
        conversationId: "c1",
        fromSurfaceMode: "aiChat",
        toSurfaceMode: "agent",
        fromModeId: null,
        toModeId: null,
        discardedPlan: false,
        cancelledCascadeFlowId: null,
        timestamp: "2026-12-17T10:00:00.000Z",
      }),
    ).toEqual([]);
    expect(book.activeModeId).toBe("builtin-reviewer");
  });

  it.each<[string, () => unknown, string]>([
    [
      "an unknown mode",
      () => new CustomModeBook().answer("mode.switch", { modeId: "x" }),
      "Custom mode x not found",
    ],
    [
      "deleting a built-in mode",
      () => new CustomModeBook().answer("mode.delete", { modeId: "builtin-architect" }),
      "Built-in modes cannot be changed",
    ],
    [
      "a blank description",
      () => new CustomModeBook().answer("mode.generate", { description: " " }),
      "description is required",
    ],
  ])("refuses %s", (_name, request, message) => {
    expect(request).toThrow(message);
  });

  it("creates, duplicates, shares and deletes the user's modes", () => {
    const book = new CustomModeBook();
    const draft = { name: "Terse", icon: "zap", systemPrompt: "Be brief." };
    expect(book.answer("mode.create", { mode: draft })).toMatchObject([
      { data: { type: "mode_created", mode: { id: "mode-1", isBuiltIn: false, isPublic: false } } },
    ]);
    expect(book.answer("mode.import", { templateId: "builtin-architect" })).toMatchObject([
      {
        data: {
          type: "mode_imported",
          mode: { id: "mode-2", name: "Architect (copy)", isBuiltIn: false },
        },
      },
    ]);
    expect(book.answer("mode.share", { modeId: "mode-1" })).toMatchObject([
      { data: { type: "mode_shared", mode: { id: "mode-1", isPublic: true } } },
    ]);
    expect(book.answer("mode.delete", { modeId: "mode-1" })).toEqual([
      { type: "custom_modes_response", data: { type: "mode_deleted", modeId: "mode-1" } },
    ]);
    expect(book.modes.map((mode) => mode.id)).toEqual([
      "builtin-architect",
      "builtin-reviewer",
      "mode-2",
    ]);
  });

  it("generates a draft with its usage and saves it once confirmed", () => {
    const book = new CustomModeBook();
    const [generated] = book.answer("mode.generate", {
      description: "careful reviewer",
      model: "m1",
    });
    expect(generated).toMatchObject({
      type: "mode.generated",
      data: {
        draft: { name: "Careful reviewer", config: { preferredModel: "m1" } },
        ...GENERATION_USAGE,
      },
    });
    expect(
      book.answer("mode.generate.confirm", {
        draft: {
          name: "Careful reviewer",
          icon: "sparkles",
          systemPrompt: "p",
          config: { temperature: 0.2 },
        },
      }),
    ).toMatchObject([
      { data: { type: "mode_created", mode: { temperature: 0.2, autoApprove: [] } } },
    ]);
  });
});
