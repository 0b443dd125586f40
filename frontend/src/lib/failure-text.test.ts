import { describe, expect, it } from "vitest";
import { errorMessage, failureText } from "./failure-text";

describe("failureText", () => {
  it.each([
    ["an error's message", new Error("Disk full"), "Disk full"],
    ["an error without a message", new Error(""), "Try again."],
    ["a thrown text (a bridge rejection)", "No such file", "No such file"],
    ["an empty thrown text", "", "Try again."],
    ["anything else", { code: 5 }, "Try again."],
    ["nothing", undefined, "Try again."],
  ])("shows %s", (_case, error, shown) => {
    expect(failureText(error, "Try again.")).toBe(shown);
  });
});

describe("errorMessage", () => {
  it("reads an error's message and any other thrown value as text", () => {
    expect(errorMessage(new Error("offline"))).toBe("offline");
    expect(errorMessage("refused")).toBe("refused");
    expect(errorMessage(42)).toBe("42");
  });
});
