import { describe, expect, it } from "vitest";
import { signUpProblem, signUpRecord } from "./sign-up-rules";

const GOOD = {
  email: "e@x",
  password: "Secret1!",
  name: " Ann ",
  phoneNumber: "+31 6 1234 5678",
  countryCode: "NL",
  language: "nl",
};

describe("sign-up checks", () => {
  it.each([
    [{ name: "   ", phoneNumber: "bad", password: "x" }, "Name is required"],
    [
      { phoneNumber: "612345678", countryCode: "TR" },
      "Use international mobile format, for example +905012345678",
    ],
    [{ password: "abc" }, "Password must be at least 8 characters"],
    [{ password: "ABCDEFG1!" }, "Password must contain a lowercase letter"],
    [{ password: "abcdefg1!" }, "Password must contain an uppercase letter"],
    [{ password: "Abcdefgh!" }, "Password must contain a number"],
    [{ password: "Abcdefg1" }, "Password must contain a special character"],
  ])("%o is refused with %s", (change, message) => {
    expect(signUpProblem({ ...GOOD, ...change }, true)).toBe(message);
  });

  it("asks for the terms last, and sends a trimmed, normalised record", () => {
    expect(signUpProblem(GOOD, false)).toBe("You must accept the terms and privacy policy");
    expect(signUpProblem(GOOD, true)).toBeUndefined();
    expect(signUpRecord(GOOD)).toEqual({
      email: "e@x",
      password: "Secret1!",
      name: "Ann",
      phoneNumber: "+31612345678",
      countryCode: "NL",
      language: "nl",
      termsAccepted: true,
    });
  });
});
