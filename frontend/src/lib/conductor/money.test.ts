import { describe, expect, it } from "vitest";
import { formatCapCents, formatSavingsUsd, isOverThreshold } from "./money";

describe("conductor money", () => {
  it.each([
    [99, "99¢"],
    [100, "$1.00"],
    [12345, "$123.45"],
    [0, "0¢"],
    [null, "—"],
  ])("a cap of %j cents shows as %s", (cents, text) => {
    expect(formatCapCents(cents)).toBe(text);
  });

  it.each([
    [0.501, 50, true],
    [0.5, 50, false],
    [0.49, 50, false],
    [0.01, 0, true],
  ])("an estimate of $%s against %s cents is over: %s", (usd, threshold, over) => {
    expect(isOverThreshold(usd, threshold)).toBe(over);
  });

  it.each([
    [1.844, "$1.84"],
    [0.01, "$0.01"],
    [0.009, "$0.00"],
    [-2, "$0.00"],
  ])("a saving of %s shows as %s", (usd, text) => {
    expect(formatSavingsUsd(usd)).toBe(text);
  });
});
