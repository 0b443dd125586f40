import { createEvent, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SkillSlashPicker } from "./SkillSlashPicker";

const ITEMS = [
  { slug: "review", name: "Review", description: "Reviews a change" },
  { slug: "refactor", name: "Refactor", description: "Tidies code" },
];

describe("SkillSlashPicker", () => {
  it("marks the highlighted skill and commits a pressed one without taking the focus", () => {
    const onCommit = vi.fn();
    render(<SkillSlashPicker query="re" items={ITEMS} highlighted={1} onCommit={onCommit} />);
    const options = screen.getAllByRole("option");
    expect(options.map((option) => option.textContent)).toEqual([
      "/reviewReviews a change",
      "/refactorTidies code",
    ]);
    expect(options.map((option) => option.getAttribute("aria-selected"))).toEqual([
      "false",
      "true",
    ]);
    const [first] = options;
    if (first === undefined) throw new Error("no options");
    const press = createEvent.mouseDown(first);
    fireEvent(first, press);
    expect(press.defaultPrevented).toBe(true);
    expect(onCommit).toHaveBeenCalledWith("review");
  });
});
