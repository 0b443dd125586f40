import { I18nProvider } from "@lingui/react";
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { i18n } from "./i18n/catalog";
import { installStoreDouble } from "./lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "./lib/native/testing";
import { useAuthStore } from "./stores/auth-store";
import { testUser } from "./stores/auth-testing";
import { useSessionStore } from "./stores/session-store";
import { useUIStore } from "./stores/ui-store";

afterEach(() => {
  uninstallNativeDouble();
  vi.unstubAllGlobals();
});

describe("App screens", () => {
  it("goes from sign-in to the stored workspace's chat view, then follows the user", async () => {
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("offline")));
    const double = installNativeDouble();
    double.handle("plugin:window|is_focused", () => true);
    const files = installStoreDouble(double, {
      "prefs.json": {
        "session.workspace.by_user.alice": { path: "/w/a", name: "a" },
        "ui.sidebarCollapsed": "true",
      },
    });
    const { container } = render(
      <I18nProvider i18n={i18n}>
        <App />
      </I18nProvider>,
    );
    expect(container.querySelector('[data-view="sign-in"]')).not.toBeNull();
    // The start-up's silent restore finds nothing to restore and settles signed out; the start-up
    // ends with the session store loaded.
    await waitFor(() => {
      expect(useAuthStore.getState().status).toBe("signed_out");
      expect(useSessionStore.getState().hydrated).toBe(true);
    });

    // Signing in shows the frame waiting for the session store, never the workspace gate.
    act(() => useAuthStore.getState().setSession({ accessToken: "t", user: testUser("alice") }));
    expect(screen.getByRole("status").textContent).toBe("Loading workspace settings...");
    expect(container.querySelector('[data-view="workspace-gate"]')).toBeNull();
    await waitFor(() => expect(container.querySelector('[data-view="chat"]')).not.toBeNull());
    await waitFor(() => expect(useUIStore.getState().hydrated).toBe(true));
    expect(useUIStore.getState().sidebarCollapsed).toBe(false);

    act(() => useUIStore.getState().setMainView("editor"));
    expect(screen.getByRole("status").textContent).toBe("Loading editor...");
    // The editor's module brings the code editor and its languages: on a busy machine its first
    // load takes a while.
    expect(await screen.findByLabelText("Editor", undefined, { timeout: 20_000 })).toBeDefined();

    // Another account without a stored workspace gets the workspace gate.
    files.files.set("prefs.json", {});
    act(() => useAuthStore.getState().setSession({ accessToken: "t", user: testUser("bob") }));
    // The gate shows only once bob's (empty) session is loaded.
    await waitFor(() =>
      expect(container.querySelector('[data-view="workspace-gate"]')).not.toBeNull(),
    );
    expect(useSessionStore.getState().workspace).toBeNull();

    act(() =>
      useAuthStore
        .getState()
        .setSession({ accessToken: "t", user: testUser("carol", { emailVerified: false }) }),
    );
    expect(container.querySelector('[data-view="verify-email"]')).not.toBeNull();
  });
});
