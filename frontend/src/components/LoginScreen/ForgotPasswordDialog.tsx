import { useState } from "react";
import { Modal } from "../frame/Modal";
import { failureText } from "./sign-up-rules";

/** Asks the gateway to mail a reset link; the answer never says whether the account exists. */
export function ForgotPasswordDialog({
  initialEmail,
  onSend,
  onClose,
}: {
  initialEmail: string;
  onSend: (email: string) => Promise<void>;
  onClose: () => void;
}) {
  const [email, setEmail] = useState(initialEmail);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);

  const send = async () => {
    setSending(true);
    setError(null);
    try {
      await onSend(email);
      setSentTo(email);
    } catch (failure) {
      setError(failureText(failure, "Could not send reset email"));
    } finally {
      setSending(false);
    }
  };

  return (
    <Modal title="Reset your password" onClose={onClose} closeOnEscape={!sending}>
      {sentTo !== null ? (
        <>
          <p>{`If an account exists for ${sentTo}, a reset link is on its way. Check your inbox (and spam) and follow the steps in the email.`}</p>
          <div className="qv-modal__actions">
            <button type="button" className="qv-button qv-button--primary" onClick={onClose}>
              Done
            </button>
          </div>
        </>
      ) : (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void send();
          }}
        >
          <p>Enter the email associated with your account and we&apos;ll send a reset link.</p>
          <label className="qv-login__field">
            <span>Email</span>
            <input
              type="email"
              required
              autoFocus
              value={email}
              disabled={sending}
              onChange={(event) => setEmail(event.target.value)}
            />
          </label>
          {error !== null && (
            <p className="qv-login__error" role="alert">
              {error}
            </p>
          )}
          <div className="qv-modal__actions">
            <button type="button" className="qv-button" disabled={sending} onClick={onClose}>
              Cancel
            </button>
            <button type="submit" className="qv-button qv-button--primary" disabled={sending}>
              {sending ? "Sending…" : "Send reset link"}
            </button>
          </div>
        </form>
      )}
    </Modal>
  );
}
