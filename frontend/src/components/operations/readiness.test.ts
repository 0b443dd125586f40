import { describe, expect, it } from "vitest";
import { mcpEnabled, readinessGroups } from "./readiness";

describe("readinessGroups", () => {
  it.each<[string, Record<string, boolean>, Record<string, boolean>, string[], string[], string[]]>(
    [
      ["nothing negotiated", {}, {}, [], [], ["inline_edit"]],
      [
        "active in the list's order, not by the map's",
        { mcp: true, chat: true, stream: true },
        {},
        ["chat", "stream", "mcp"],
        [],
        ["inline_edit"],
      ],
      [
        "allowed by the role but not negotiated",
        { chat: true },
        { chat: true, cascade: true, preview: false },
        ["chat"],
        ["cascade"],
        ["inline_edit"],
      ],
      [
        "inline_edit negotiated is in no group",
        { inline_edit: true },
        { inline_edit: true },
        [],
        [],
        [],
      ],
      [
        "only exactly true counts",
        { chat: "yes" as unknown as boolean, file_diff: true },
        { tdd: 1 as unknown as boolean },
        ["file_diff"],
        [],
        ["inline_edit"],
      ],
    ],
  )("%s", (_name, client, role, active, onPlanOnly, deferred) => {
    expect(readinessGroups({ client, role })).toEqual({ active, onPlanOnly, deferred });
  });
});

describe("mcpEnabled", () => {
  it.each([
    [{}, false],
    [{ mcp: true }, true],
    [{ workspace_mcp: true }, true],
    [{ mcp: false, workspace_mcp: false }, false],
  ])("%o -> %s", (features, enabled) => {
    expect(mcpEnabled(features)).toBe(enabled);
  });
});
