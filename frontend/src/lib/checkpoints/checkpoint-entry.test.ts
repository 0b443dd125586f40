import { describe, expect, it } from "vitest";
import { checkpointAge, coerceCheckpoint } from "./checkpoint-entry";

const base = { id: "c1", workspaceId: "desktop:/w", fileUri: "src/a.ts", createdBy: "me" };

describe("coerceCheckpoint", () => {
  it.each([
    ["milliseconds", { ...base, createdAt: 1_700_000_000_000 }, 1_700_000_000_000],
    ["an RFC 3339 text", { ...base, createdAt: "2026-01-02T03:04:05Z" }, 1_767_323_045_000],
    [
      "an RFC 3339 text with an offset",
      { ...base, createdAt: "2026-01-02T05:04:05+02:00" },
      1_767_323_045_000,
    ],
  ])("reads createdAt given as %s", (_name, record, createdAt) => {
    expect(coerceCheckpoint(record)).toEqual({ ...base, createdAt });
  });

  it.each([
    ["a word that is no date", { ...base, createdAt: "yesterday" }],
    ["an infinite time", { ...base, createdAt: Infinity }],
    ["no createdAt", base],
    ["an empty id", { ...base, id: "", createdAt: 1 }],
    ["no createdBy", { ...base, createdBy: undefined, createdAt: 1 }],
    ["a numeric workspace id", { ...base, workspaceId: 7, createdAt: 1 }],
    ["a list", [base]],
    ["null", null],
  ])("drops an entry with %s", (_name, record) => {
    expect(coerceCheckpoint(record)).toBeNull();
  });

  it("takes a non-empty name and nothing else besides the required fields", () => {
    expect(coerceCheckpoint({ ...base, createdAt: 5, name: "Before", extra: 1 })).toEqual({
      ...base,
      createdAt: 5,
      name: "Before",
    });
    expect(coerceCheckpoint({ ...base, createdAt: 5, name: "" })).not.toHaveProperty("name");
  });
});

describe("checkpointAge", () => {
  const now = 1_000_000_000;
  it.each([
    [0, "0s ago"],
    [59, "59s ago"],
    [90, "1m ago"],
    [3599, "59m ago"],
    [3600, "1h ago"],
    [26 * 3600, "1d ago"],
    [49 * 3600, "2d ago"],
    [-30, "0s ago"],
  ])("%i s old reads %s", (seconds, text) => {
    expect(checkpointAge(now - seconds * 1000, now)).toBe(text);
  });

  it("is empty for a time that is not a number", () => {
    expect(checkpointAge(NaN, now)).toBe("");
  });
});
