// The verification screen's rules: typing into the six digit boxes, and the texts and
// cool-downs of the gateway's answers.

export const CODE_LENGTH = 6;
export const RESEND_COOLDOWN_S = 60;

/** A box that held a digit reports it together with the new one: keep only the new one. */
function newlyTyped(previous: string, value: string): string {
  if (previous === "" || value.length !== 2) return value;
  if (value.startsWith(previous)) return value.slice(1);
  if (value.endsWith(previous)) return value.slice(0, 1);
  return value;
}

/**
 * The boxes after the box `index` reported the value `typed` `typed` into box `index`, and the box to focus next. One digit sets
 * its box and moves on; several (a paste) fill from the first box on; non-digits are dropped.
 */
export function typeIntoBoxes(
  digits: readonly string[],
  index: number,
  typed: string,
): { digits: string[]; focus: number } {
  const given = newlyTyped(digits[index] ?? "", typed.replace(/\D/g, ""));
  const next = [...digits];
  if (given.length <= 1) {
    next[index] = given;
    const focus = given === "" ? index : Math.min(index + 1, CODE_LENGTH - 1);
    return { digits: next, focus };
  }
  const pasted = given.slice(0, CODE_LENGTH);
  for (let i = 0; i < pasted.length; i += 1) next[i] = pasted.charAt(i);
  return { digits: next, focus: Math.min(pasted.length, CODE_LENGTH) - 1 };
}

/** The text shown for a failed verification. */
export function verifyFailureText(message: string): string {
  const text = message.toLowerCase();
  if (text.includes("expired")) return "Code expired. Request a new one.";
  if (text.includes("too many")) return "Too many attempts. Request a new code.";
  if (text.includes("no pending")) return "No pending code. Request a new one.";
  if (text.includes("invalid")) return "Invalid verification code.";
  return "Something went wrong. Try again.";
}

/** What a refused resend means: a cool-down in seconds, or a text to show. */
export function resendFailure(message: string): { cooldown: number } | { error: string } {
  const text = message.toLowerCase();
  if (text.includes("wait")) {
    const match = /(\d+)s/.exec(text);
    const seconds = match === null ? RESEND_COOLDOWN_S : Number(match[1]);
    return { cooldown: Math.min(Math.max(seconds, 5), RESEND_COOLDOWN_S) };
  }
  if (text.includes("ip") || text.includes("network")) {
    return { error: "Too many requests from this network. Try again later." };
  }
  return { error: "Could not resend code right now. Try again." };
}
