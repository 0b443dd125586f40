import { useAuth } from "../../hooks/use-auth";
import { LoginScreen } from "./LoginScreen";

/** The sign-in screen wired to the auth session's operations. */
export function SignInScreen() {
  const { signIn, signUp, signInWithOAuth, requestPasswordReset } = useAuth();
  return (
    <LoginScreen
      onSubmit={(email, password) => signIn({ email, password })}
      onSignUp={signUp}
      onOAuth={signInWithOAuth}
      onForgotPassword={requestPasswordReset}
    />
  );
}
