import { useEffect, useRef, useState } from "react";
import { useAuth } from "../../hooks/use-auth";
import { resendVerificationCode, submitVerificationCode } from "../../gateway/email-verification";
import { failureText } from "../LoginScreen/sign-up-rules";
import {
  CODE_LENGTH,
  RESEND_COOLDOWN_S,
  resendFailure,
  typeIntoBoxes,
  verifyFailureText,
} from "./verify-code";
import "../LoginScreen/LoginScreen.css";

const EMPTY = Array.from({ length: CODE_LENGTH }, () => "");

/** Asks for the six-digit code the gateway mailed to a new account. */
export function VerifyEmailScreen({ onVerified }: { onVerified: () => void }) {
  const { user, signOut } = useAuth();
  const [digits, setDigits] = useState<string[]>(EMPTY);
  const [error, setError] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [resending, setResending] = useState(false);
  const [cooldown, setCooldown] = useState(0);
  const boxes = useRef<(HTMLInputElement | null)[]>([]);

  useEffect(() => {
    if (cooldown <= 0) return;
    const timer = setTimeout(() => setCooldown((left) => left - 1), 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  if (user === null) return null;
  const code = digits.join("");
  const complete = digits.every((digit) => digit !== "");

  const type = (index: number, typed: string) => {
    const next = typeIntoBoxes(digits, index, typed);
    setDigits(next.digits);
    boxes.current[next.focus]?.focus();
  };

  const verify = async () => {
    setSubmitting(true);
    setError("");
    try {
      await submitVerificationCode(code);
      onVerified();
    } catch (failure) {
      setError(verifyFailureText(failureText(failure, "")));
    } finally {
      setSubmitting(false);
    }
  };

  const resend = async () => {
    if (resending || cooldown > 0) return;
    setResending(true);
    try {
      await resendVerificationCode();
      setCooldown(RESEND_COOLDOWN_S);
    } catch (failure) {
      const outcome = resendFailure(failureText(failure, ""));
      if ("cooldown" in outcome) setCooldown(outcome.cooldown);
      else setError(outcome.error);
    } finally {
      setResending(false);
    }
  };

  return (
    <main className="qv-login" data-view="verify-email">
      <div className="qv-login__card">
        <h1 className="qv-login__title">Verify your email</h1>
        <p className="qv-login__lead">
          We sent a 6-digit code to your email. Enter it below to activate your account.
        </p>
        <p>{user.email}</p>
        <form
          className="qv-login__form"
          onSubmit={(event) => {
            event.preventDefault();
            if (complete && !submitting) void verify();
          }}
        >
          <span>Verification code</span>
          <div className="qv-verify__boxes">
            {digits.map((digit, index) => (
              <input
                key={index}
                ref={(element) => {
                  boxes.current[index] = element;
                }}
                aria-label={`Digit ${index + 1}`}
                inputMode="numeric"
                autoFocus={index === 0}
                value={digit}
                onChange={(event) => type(index, event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "Backspace" && digit === "" && index > 0) {
                    boxes.current[index - 1]?.focus();
                  }
                }}
              />
            ))}
          </div>
          {error !== "" && (
            <p className="qv-login__error" role="alert">
              {error}
            </p>
          )}
          <button
            type="submit"
            className="qv-button qv-button--primary"
            disabled={!complete || submitting}
          >
            {submitting ? "…" : "Verify"}
          </button>
        </form>
        <div className="qv-verify__actions">
          <button
            type="button"
            className="qv-login__link"
            disabled={resending || cooldown > 0}
            onClick={() => void resend()}
          >
            {cooldown > 0 ? `Resend in ${cooldown}s` : "Resend code"}
          </button>
          <button type="button" className="qv-login__link" onClick={() => void signOut()}>
            Sign out
          </button>
        </div>
      </div>
    </main>
  );
}
