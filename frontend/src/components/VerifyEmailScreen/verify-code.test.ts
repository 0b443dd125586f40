import { describe, expect, it } from "vitest";
import { resendFailure, typeIntoBoxes, verifyFailureText } from "./verify-code";

const boxes = (text: string) => text.split("").map((c) => (c === "_" ? "" : c));

describe("digit boxes", () => {
  it.each([
    ["one digit moves on", "______", 2, "7", "__7___", 3],
    ["the sixth box keeps the focus", "______", 5, "7", "_____7", 5],
    ["a letter is dropped", "______", 1, "x", "______", 1],
    ["clearing moves nothing", "123___", 2, "", "12____", 2],
    ["a digit typed beside the old one replaces it", "123___", 1, "29", "193___", 2],
    ["a spaced paste into any box fills all six", "______", 4, "1 2 3 4 5 6", "123456", 5],
    ["a short paste keeps the other boxes", "999999", 4, "123", "123999", 2],
    ["a long paste stops at six", "______", 0, "12345678", "123456", 5],
  ])("%s", (_name, before, index, typed, after, focus) => {
    expect(typeIntoBoxes(boxes(before), index, typed)).toEqual({ digits: boxes(after), focus });
  });
});

describe("gateway answers", () => {
  it.each([
    ["Code EXPIRED", "Code expired. Request a new one."],
    ["too many attempts", "Too many attempts. Request a new code."],
    ["No pending verification", "No pending code. Request a new one."],
    ["invalid code", "Invalid verification code."],
    ["boom", "Something went wrong. Try again."],
  ])("verify failure %s", (message, text) => {
    expect(verifyFailureText(message)).toBe(text);
  });

  it.each([
    ["Please wait 3s", { cooldown: 5 }],
    ["wait 120s before retrying", { cooldown: 60 }],
    ["please wait", { cooldown: 60 }],
    [
      "Too many requests from this IP",
      { error: "Too many requests from this network. Try again later." },
    ],
    ["boom", { error: "Could not resend code right now. Try again." }],
  ])("resend failure %s", (message, outcome) => {
    expect(resendFailure(message)).toEqual(outcome);
  });
});
