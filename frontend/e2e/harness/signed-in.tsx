// What the harness pages share: the page's real root, rendered signed in as a test user or as
// it is.
import type { ReactNode } from "react";
import { renderPage } from "../../src/app/page-root";
import { setPlatformAttribute } from "../../src/lib/platform";
import { useAuthStore } from "../../src/stores/auth-store";
import "../../src/styles.css";
// The shared components' styles, for the checks of their look.
import "@quorvantel/shared-ui";

/**
 * Signs the test user in and renders root into the page's #root element. The app in root runs
 * its start-up without sign-in operations (`<App auth={null} />`): no silent restore may sign
 * the test user out again.
 */
export function renderSignedIn(root: ReactNode): void {
  signInTestUser();
  mountPage(root);
}

/** Signs the test user in with this access token. */
export function signInTestUser(accessToken = "test-token"): void {
  useAuthStore.getState().setSession({
    accessToken,
    user: {
      id: "tester",
      email: "t@example.com",
      name: "Tester",
      role: "user",
      plan: "free",
      planCode: "free",
    },
  });
}

/** Renders root into the page's #root element, as the page's own entry does. */
export function mountPage(root: ReactNode): void {
  setPlatformAttribute();
  const container = document.getElementById("root");
  if (container === null) throw new Error("the harness has no #root element");
  renderPage(container, root);
}
