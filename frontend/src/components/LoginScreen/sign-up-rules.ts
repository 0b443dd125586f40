// The sign-up form's own checks, in the order the user meets their messages.
import {
  getRegistrationPhonePlaceholder,
  isValidInternationalPhoneNumber,
  normalizeInternationalPhoneNumber,
} from "@quorvantel/shared";

export interface SignUpInput {
  email: string;
  password: string;
  name: string;
  phoneNumber: string;
  countryCode: string;
  language: string;
}

/** The first rule the password breaks, or undefined. */
export function passwordProblem(password: string): string | undefined {
  if (password.length < 8) return "Password must be at least 8 characters";
  if (!/[a-z]/.test(password)) return "Password must contain a lowercase letter";
  if (!/[A-Z]/.test(password)) return "Password must contain an uppercase letter";
  if (!/[0-9]/.test(password)) return "Password must contain a number";
  if (!/[^A-Za-z0-9]/.test(password)) return "Password must contain a special character";
  return undefined;
}

/** The first sign-up problem, or undefined when the record may be sent. */
export function signUpProblem(input: SignUpInput, termsAccepted: boolean): string | undefined {
  if (input.name.trim() === "") return "Name is required";
  if (!isValidInternationalPhoneNumber(input.phoneNumber)) {
    return `Use international mobile format, for example ${getRegistrationPhonePlaceholder(input.countryCode)}`;
  }
  const password = passwordProblem(input.password);
  if (password !== undefined) return password;
  if (!termsAccepted) return "You must accept the terms and privacy policy";
  return undefined;
}

/** The record handed to the registration. */
export function signUpRecord(input: SignUpInput) {
  return {
    email: input.email,
    password: input.password,
    name: input.name.trim(),
    phoneNumber: normalizeInternationalPhoneNumber(input.phoneNumber),
    countryCode: input.countryCode,
    language: input.language,
    termsAccepted: true as const,
  };
}

export { failureText } from "../../lib/failure-text";
