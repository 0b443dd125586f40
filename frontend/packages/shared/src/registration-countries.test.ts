import { describe, expect, it } from "vitest";
import {
  getRegistrationCountry,
  isValidInternationalPhoneNumber,
  normalizeInternationalPhoneNumber,
  REGISTRATION_COUNTRIES,
} from "./registration-countries.js";

describe("registration countries", () => {
  it("holds every region once, the four first rows first", () => {
    const codes = REGISTRATION_COUNTRIES.map((row) => row.code);
    expect(codes).toHaveLength(245);
    expect(new Set(codes).size).toBe(245);
    expect(codes.slice(0, 4)).toEqual(["NL", "TR", "US", "GB"]);
    expect(getRegistrationCountry("tk")).toMatchObject({ label: "Tokelau", dialCode: "690" });
    expect(getRegistrationCountry("zz").code).toBe("NL");
    expect(getRegistrationCountry(null).code).toBe("NL");
  });

  it.each([
    ["+31 (6) 12.34-56 78", true],
    ["0612345678", false],
    ["+6907290", false],
    ["+12345678", true],
    ["+123456789012345", true],
    ["+1234567890123456", false],
    ["+0612345678", false],
  ])("%s is a valid international number: %s", (typed, valid) => {
    expect(isValidInternationalPhoneNumber(typed)).toBe(valid);
  });

  it("normalises blanks, parentheses, dots and hyphens away", () => {
    expect(normalizeInternationalPhoneNumber(" +31 (6) 12.34-56\t78 ")).toBe("+31612345678");
  });
});
