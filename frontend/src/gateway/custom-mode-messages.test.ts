import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useCustomModesStore, type CustomModeDefinition } from "../stores/custom-modes-store";
import { readCustomMode, readGeneratedDraft, readGenerationUsage } from "./custom-mode-messages";
import type { GatewayRecord } from "./gateway-record";
import { deliver, startGatewayHarness } from "./test-support";

const mode = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  name: `Mode ${id}`,
  icon: "eye",
  ...extra,
});

function read(id: string): CustomModeDefinition {
  const read = readCustomMode(mode(id));
  if (read === null) throw new Error(`mode ${id} should be valid`);
  return read;
}

/** A "custom_modes_response" through the real dispatch, its subtype in `data`. */
function reply(inner: GatewayRecord): void {
  deliver({ type: "custom_modes_response", data: inner });
}

describe("readCustomMode", () => {
  it.each<[string, unknown, boolean]>([
    ["a complete mode", mode("a"), true],
    ["no icon", { id: "a", name: "n" }, false],
    ["an empty name", { id: "a", name: "", icon: "i" }, false],
    ["a list", [mode("a")], false],
    ["not an object", "mode", false],
  ])("%s is %s", (_name, value, kept) => {
    expect(readCustomMode(value) !== null).toBe(kept);
  });

  it("keeps typed fields only, defaults the rest", () => {
    expect(
      readCustomMode(
        mode("a", {
          description: 5,
          allowedTools: ["read_file", 3, null],
          deniedTools: "execute_command",
          temperature: "0.2",
          maxTokens: 2048,
          isBuiltIn: "yes",
          isPublic: true,
          createdBy: "ann",
        }),
      ),
    ).toEqual({
      id: "a",
      name: "Mode a",
      icon: "eye",
      description: "",
      systemPrompt: "",
      allowedTools: ["read_file"],
      deniedTools: [],
      maxTokens: 2048,
      autoApprove: [],
      isBuiltIn: false,
      isPublic: true,
      createdBy: "ann",
    });
  });
});

describe("readGeneratedDraft", () => {
  it.each<[string, unknown, boolean]>([
    ["a complete draft", { name: "n", icon: "i", systemPrompt: "p" }, true],
    ["no system prompt", { name: "n", icon: "i" }, false],
    [
      "a config that is not an object",
      { name: "n", icon: "i", systemPrompt: "p", config: [] },
      true,
    ],
  ])("%s is %s", (_name, value, kept) => {
    expect(readGeneratedDraft(value) !== null).toBe(kept);
  });

  it("takes the settings from config, without auto-approve or public flag", () => {
    expect(
      readGeneratedDraft({
        name: "n",
        icon: "i",
        systemPrompt: "p",
        autoApprove: ["read_file"],
        isPublic: true,
        config: { allowedTools: ["read_file"], temperature: 0.3, preferredModel: 7 },
      }),
    ).toEqual({
      name: "n",
      icon: "i",
      description: "",
      systemPrompt: "p",
      allowedTools: ["read_file"],
      deniedTools: [],
      temperature: 0.3,
      autoApprove: [],
      isPublic: false,
    });
  });

  it.each<[string, GatewayRecord, unknown]>([
    [
      "counts and cost",
      { tokensUsed: { input: 5, output: 7 }, costCents: 2 },
      { inputTokens: 5, outputTokens: 7, costCents: 2 },
    ],
    [
      "counts without cost",
      { tokensUsed: { input: 5, output: 7 } },
      { inputTokens: 5, outputTokens: 7, costCents: 0 },
    ],
    [
      "a cost that is not a number",
      { tokensUsed: { input: 5, output: 7 }, costCents: "2" },
      { inputTokens: 5, outputTokens: 7, costCents: 0 },
    ],
    ["one count missing", { tokensUsed: { input: 5 }, costCents: 2 }, null],
    ["no counts", { costCents: 2 }, null],
  ])("usage with %s", (_name, record, usage) => {
    expect(readGenerationUsage(record)).toEqual(usage);
  });
});

describe("custom_modes_response by inner type", () => {
  beforeEach(() => {
    startGatewayHarness();
    useCustomModesStore.getState().reset();
  });
  afterEach(() => uninstallNativeDouble());

  const state = () => useCustomModesStore.getState();
  const seed = () => {
    useCustomModesStore.setState({
      hydrated: true,
      modes: [read("a"), read("b")],
      activeModeId: "a",
      switching: true,
      error: "old",
    });
  };

  it.each<[string, GatewayRecord, Record<string, unknown>]>([
    [
      "mode_list replaces the list, drops invalid entries and a vanished active mode",
      { type: "mode_list", modes: [mode("b"), { id: "c", name: "no icon" }, mode("d")] },
      { ids: ["b", "d"], activeModeId: null, hydrated: true, error: null },
    ],
    [
      "mode_list with no list empties it",
      { type: "mode_list", modes: "none" },
      { ids: [], activeModeId: null },
    ],
    [
      "mode_created appends",
      { type: "mode_created", mode: mode("c") },
      { ids: ["a", "b", "c"], switching: false, error: null },
    ],
    [
      "mode_updated replaces in place",
      { type: "mode_updated", mode: mode("a", { name: "Renamed" }) },
      { ids: ["a", "b"], firstName: "Renamed", switching: false },
    ],
    [
      "mode_shared with an invalid mode changes only the flags",
      { type: "mode_shared", mode: { id: "a" } },
      { ids: ["a", "b"], switching: false, error: null },
    ],
    [
      "mode_deleted of the active mode clears it",
      { type: "mode_deleted", modeId: "a" },
      { ids: ["b"], activeModeId: null, switching: false },
    ],
    [
      "mode_switched with a valid mode activates it",
      { type: "mode_switched", mode: mode("b") },
      { activeModeId: "b", switching: false, error: null },
    ],
    [
      "mode_switched without a valid mode clears the active mode",
      { type: "mode_switched" },
      { activeModeId: null, switching: false },
    ],
    [
      "an unknown inner type is ignored",
      { type: "mode_renamed" },
      { ids: ["a", "b"], activeModeId: "a", error: "old" },
    ],
  ])("%s", (_name, inner, want) => {
    seed();
    reply(inner);
    const { modes, ...rest } = state();
    const seen = { ...rest, ids: modes.map((m) => m.id), firstName: modes[0]?.name };
    expect(seen).toMatchObject(want);
  });

  it("mode_created clears a held draft; mode_generate_cancelled clears it and the error", () => {
    const draft = readGeneratedDraft({ name: "n", icon: "i", systemPrompt: "p" });
    if (draft === null) throw new Error("draft expected");
    state().setGeneratedDraft(draft, null);
    reply({ type: "mode_created", mode: mode("c") });
    expect(state().generatedDraft).toBeNull();
    state().setGeneratedDraft(draft, null);
    state().setError("x");
    reply({ type: "mode_generate_cancelled" });
    expect(state()).toMatchObject({ generatedDraft: null, generatedUsage: null, error: null });
  });
});
