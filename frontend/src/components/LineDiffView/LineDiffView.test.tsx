import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LineDiffView } from "./LineDiffView";

const rows = (container: HTMLElement) =>
  [...container.querySelectorAll("tr")].map((row) =>
    [...row.querySelectorAll("td")].map((cell) => cell.textContent).join("|"),
  );
const lines = (count: number, prefix = "line") =>
  Array.from({ length: count }, (_, at) => `${prefix} ${at + 1}`).join("\n");

describe("LineDiffView", () => {
  it("says so when both texts are empty", () => {
    const { container } = render(<LineDiffView before="" after="" />);
    expect(container.textContent).toBe("(empty content)");
  });

  it("numbers each side, marks the change and folds what is far from it", () => {
    const before = lines(10);
    const after = before.replace("line 5", "line five");
    const { container } = render(<LineDiffView before={before} after={after} context={1} />);
    expect(rows(container)).toEqual([
      "… 3 unchanged lines",
      "4|4| line 4",
      "5|·|−line 5",
      "·|5|+line five",
      "6|6| line 6",
      "… 4 unchanged lines",
    ]);
    const kinds = [...container.querySelectorAll("tr")].map((row) => row.className);
    expect(kinds[2]).toContain("--remove");
    expect(kinds[3]).toContain("--add");
  });

  it("names one folded line without a plural", () => {
    const { container } = render(<LineDiffView before={"a\nb\nc"} after={"a\nb\nC"} context={1} />);
    expect(rows(container)[0]).toBe("… 1 unchanged line");
  });

  it.each([
    [20, 5, "… 15 more diff rows (clipped to keep the card scannable)"],
    [6, 5, "… 1 more diff row (clipped to keep the card scannable)"],
    [5, 5, undefined],
  ])("clips %i added lines to %i rows", (added, cap, last) => {
    const { container } = render(<LineDiffView before="" after={lines(added)} cap={cap} />);
    const drawn = rows(container);
    expect(drawn).toHaveLength(last === undefined ? added : cap + 1);
    expect(drawn.at(-1)).toBe(last ?? `·|${added}|+line ${added}`);
  });
});
