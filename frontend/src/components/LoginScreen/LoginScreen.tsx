import { DEFAULT_REGISTRATION_COUNTRY_CODE } from "@quorvantel/shared";
import { useId, useState, type SyntheticEvent } from "react";
import { resolveAccountUiLocale } from "../../i18n/locale-registry";
import type { SignUpRecord } from "../../lib/api/api-client";
import type { OAuthProvider } from "../../lib/oauth-service";
import { BrandMark } from "../frame/BrandMark";
import { ForgotPasswordDialog } from "./ForgotPasswordDialog";
import { SignUpFields, type SignUpFieldValues } from "./SignUpFields";
import { failureText, signUpProblem, signUpRecord } from "./sign-up-rules";
import "./LoginScreen.css";

type Mode = "sign-in" | "sign-up";

export interface LoginScreenProps {
  onSubmit: (email: string, password: string) => Promise<void>;
  onSignUp: (record: SignUpRecord) => Promise<void>;
  onOAuth: (provider: OAuthProvider) => Promise<void>;
  onForgotPassword: (email: string) => Promise<void>;
}

const PROVIDERS: { provider: OAuthProvider; label: string; busy: string }[] = [
  { provider: "google", label: "Continue with Google", busy: "Opening Google…" },
  { provider: "github", label: "Continue with GitHub", busy: "Opening GitHub…" },
];

function defaultSignUpFields(): SignUpFieldValues {
  return {
    name: "",
    phoneNumber: "",
    countryCode: DEFAULT_REGISTRATION_COUNTRY_CODE,
    language: resolveAccountUiLocale(navigator.language),
  };
}

/** The way in: sign-in and sign-up with e-mail, or a provider sign-in in the browser. */
export function LoginScreen({ onSubmit, onSignUp, onOAuth, onForgotPassword }: LoginScreenProps) {
  const [mode, setMode] = useState<Mode>("sign-in");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [fields, setFields] = useState(defaultSignUpFields);
  const [termsAccepted, setTermsAccepted] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const [oauthBusy, setOauthBusy] = useState<OAuthProvider | null>(null);
  const [forgotOpen, setForgotOpen] = useState(false);
  const passwordId = useId();
  const busy = submitting || oauthBusy !== null;
  const signingUp = mode === "sign-up";

  const submit = async (event: SyntheticEvent) => {
    event.preventDefault();
    setError(null);
    setSubmitting(true);
    try {
      if (!signingUp) {
        await onSubmit(email, password);
        return;
      }
      const input = { email, password, ...fields };
      const problem = signUpProblem(input, termsAccepted);
      if (problem !== undefined) {
        setError(problem);
        return;
      }
      await onSignUp(signUpRecord(input));
    } catch (failure) {
      setError(failureText(failure, "Sign-in failed"));
    } finally {
      setSubmitting(false);
    }
  };

  const startProvider = async (provider: OAuthProvider) => {
    setError(null);
    setOauthBusy(provider);
    try {
      await onOAuth(provider);
    } catch (failure) {
      setError(failureText(failure, `${provider} sign-in failed`));
    } finally {
      setOauthBusy(null);
    }
  };

  const switchMode = () => {
    if (busy) return;
    setMode(signingUp ? "sign-in" : "sign-up");
    setError(null);
  };

  return (
    <main className="qv-login" data-view="sign-in">
      <div className="qv-login__card">
        <div className="qv-login__brand">
          <BrandMark size="lg" />
          <div>
            <div className="qv-login__brand-name">Quorvantel</div>
            <div className="qv-login__brand-surface">Desktop</div>
          </div>
        </div>
        <h1 className="qv-login__title">{signingUp ? "Create your account" : "Sign in"}</h1>
        <p className="qv-login__lead">
          One Quorvantel account works across Desktop, VSCode, iOS, and Android.
        </p>
        <div className="qv-login__providers">
          {PROVIDERS.map(({ provider, label, busy: busyLabel }) => (
            <button
              key={provider}
              type="button"
              className="qv-button qv-login__provider"
              disabled={busy}
              onClick={() => void startProvider(provider)}
            >
              {oauthBusy === provider ? busyLabel : label}
            </button>
          ))}
        </div>
        <div className="qv-login__divider">
          <span>or</span>
        </div>
        <form className="qv-login__form" onSubmit={(event) => void submit(event)}>
          {signingUp && (
            <SignUpFields
              values={fields}
              disabled={busy}
              onChange={(change) => setFields((current) => ({ ...current, ...change }))}
            />
          )}
          <label className="qv-login__field">
            <span>Email</span>
            <input
              type="email"
              required
              autoComplete="email"
              value={email}
              disabled={busy}
              onChange={(event) => setEmail(event.target.value)}
            />
          </label>
          <div className="qv-login__field">
            <span className="qv-login__label-row">
              <label htmlFor={passwordId}>Password</label>
              {!signingUp && (
                <button
                  type="button"
                  className="qv-login__link"
                  disabled={busy}
                  onClick={() => setForgotOpen(true)}
                >
                  Forgot password?
                </button>
              )}
            </span>
            <input
              id={passwordId}
              type="password"
              required
              autoComplete={signingUp ? "new-password" : "current-password"}
              value={password}
              disabled={busy}
              onChange={(event) => setPassword(event.target.value)}
            />
          </div>
          {error !== null && (
            <p className="qv-login__error" role="alert">
              {error}
            </p>
          )}
          {signingUp && (
            <label className="qv-login__terms">
              <input
                type="checkbox"
                required
                checked={termsAccepted}
                disabled={busy}
                onChange={(event) => setTermsAccepted(event.target.checked)}
              />
              <span>I agree to Quorvantel Terms of Service and Privacy Policy.</span>
            </label>
          )}
          <button type="submit" className="qv-button qv-button--primary" disabled={busy}>
            {signingUp
              ? submitting
                ? "Creating account…"
                : "Create account"
              : submitting
                ? "Signing in…"
                : "Sign in"}
          </button>
        </form>
        <p className="qv-login__switch">
          {signingUp ? "Already have an account?" : "New to Quorvantel?"}{" "}
          <button type="button" className="qv-login__link" disabled={busy} onClick={switchMode}>
            {signingUp ? "Sign in" : "Create an account"}
          </button>
        </p>
      </div>
      <p className="qv-login__footnote">
        Desktop signs you into this surface only. Other surfaces stay signed in independently.
      </p>
      {forgotOpen && (
        <ForgotPasswordDialog
          initialEmail={email}
          onSend={onForgotPassword}
          onClose={() => setForgotOpen(false)}
        />
      )}
    </main>
  );
}
