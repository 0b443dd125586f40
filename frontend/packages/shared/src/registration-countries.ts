// The countries a new account can register from, with the phone-number rules of the sign-up
// form. The rows themselves are generated data (registration-countries-data.ts).
import { REGISTRATION_COUNTRY_ROWS } from "./registration-countries-data.js";

export interface RegistrationCountry {
  /** Two-letter region code. */
  code: string;
  /** English display name. */
  label: string;
  /** Country calling code without "+". */
  dialCode: string;
  /** An example mobile number in international form. */
  phonePlaceholder: string;
}

export const DEFAULT_REGISTRATION_COUNTRY_CODE = "NL";

/** NL, TR, US and GB first, then every other region by its name, accents ignored. */
export const REGISTRATION_COUNTRIES: readonly RegistrationCountry[] = REGISTRATION_COUNTRY_ROWS;

const BY_CODE = new Map(REGISTRATION_COUNTRIES.map((row) => [row.code, row]));
function defaultRow(): RegistrationCountry {
  const row = BY_CODE.get(DEFAULT_REGISTRATION_COUNTRY_CODE);
  if (row === undefined) throw new Error("the default registration country has no row");
  return row;
}

const DEFAULT_ROW = defaultRow();

/** The row of a region code (any case), else the default country's row. */
export function getRegistrationCountry(code?: string | null): RegistrationCountry {
  return (code ? BY_CODE.get(code.toUpperCase()) : undefined) ?? DEFAULT_ROW;
}

export function getRegistrationPhonePlaceholder(code?: string | null): string {
  return getRegistrationCountry(code).phonePlaceholder;
}

/** The number without blanks, parentheses, dots and hyphens. */
export function normalizeInternationalPhoneNumber(text: string): string {
  return text.replace(/[\s().-]/g, "");
}

/** "+", a digit 1 to 9, then 7 to 14 digits; the chosen country does not restrict it. */
export function isValidInternationalPhoneNumber(text: string): boolean {
  return /^\+[1-9]\d{7,14}$/.test(normalizeInternationalPhoneNumber(text));
}
