import { I18nProvider } from "@lingui/react";
import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../i18n/catalog";
import { useAuthStore } from "../stores/auth-store";
import { testUser } from "../stores/auth-testing";
import { LanguagePicker } from "./LanguagePicker";

const alice = testUser("alice", { language: "en" });

afterEach(() => {
  useAuthStore.getState().reset();
  vi.restoreAllMocks();
});

// The component's texts come through the translation macros, so this file also shows that the
// page's tests find the catalogue configuration wherever Vitest is started.
describe("LanguagePicker", () => {
  it("saves a signed-in user's choice on the account and says so when that fails", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    useAuthStore.getState().setSession({ accessToken: "t", user: alice });
    const saveLanguage = vi.fn(() => Promise.reject(new Error("offline")));
    render(
      <I18nProvider i18n={i18n}>
        <LanguagePicker saveLanguage={saveLanguage} />
      </I18nProvider>,
    );
    fireEvent.change(screen.getByLabelText("Interface language"), { target: { value: "ja" } });
    expect(await screen.findByRole("alert")).toHaveProperty(
      "textContent",
      "Could not save language preference. Try again.",
    );
    expect(saveLanguage).toHaveBeenCalledWith("ja");
    expect(useAuthStore.getState().user?.language).toBe("en");
    expect(i18n.locale).toBe("en");
  });
});
