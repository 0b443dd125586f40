// What the harness pages share: the page's real root, rendered signed in as a test user (the
// page has no sign-in screens of its own yet).
import type { ReactNode } from "react";
import { renderPage } from "../../src/app/page-root";
import { setPlatformAttribute } from "../../src/app/platform";
import { useAuthStore } from "../../src/stores/auth-store";
import "../../src/styles.css";
// The shared components' styles, for the checks of their look.
import "@quorvantel/shared-ui";

/** Signs the test user in and renders root into the page's #root element. */
export function renderSignedIn(root: ReactNode): void {
  useAuthStore.getState().setSession({
    accessToken: "test-token",
    user: {
      id: "tester",
      email: "t@example.com",
      name: "Tester",
      role: "user",
      plan: "free",
      planCode: "free",
    },
  });
  setPlatformAttribute();
  const container = document.getElementById("root");
  if (container === null) throw new Error("the harness has no #root element");
  renderPage(container, root);
}
