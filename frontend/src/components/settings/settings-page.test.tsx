import { I18nProvider } from "@lingui/react";
import { act, render as renderBare, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../i18n/catalog";
import type { UsageSummary } from "../../gateway/usage-api";
import { useAuthStore, type User } from "../../stores/auth-store";
import { AccountHeader } from "./AccountHeader";
import { keyCaps, shortcutModifier, ShortcutCheatSheet } from "./ShortcutCheatSheet";
import { snapshotFacts, type SnapshotInput } from "./SystemSnapshot";
import { pickActiveSection } from "./use-active-section";
import { UsagePlanPanel } from "./UsagePlanPanel";

const pending = new Map<string, (summary: UsageSummary) => void>();

vi.mock("../../gateway/usage-api", async (original) => ({
  ...(await original<typeof import("../../gateway/usage-api")>()),
  fetchUsageSummary: () =>
    new Promise<UsageSummary>((resolve) => {
      pending.set(useAuthStore.getState().user?.id ?? "", resolve);
    }),
}));

const account = (id: string, name = "Ada Lovelace"): User => ({
  id,
  email: `${id}@example.test`,
  name,
  role: "user",
  plan: "pro",
  planCode: "pro",
});

const settle = (action: () => void) =>
  act(async () => {
    action();
    await Promise.resolve();
  });
const render = (node: ReactNode) => renderBare(<I18nProvider i18n={i18n}>{node}</I18nProvider>);

beforeEach(() => pending.clear());
afterEach(() => {
  useAuthStore.getState().reset();
  document.documentElement.removeAttribute("data-platform");
});

describe("contents following the scroll", () => {
  const sighting = (id: string, isIntersecting: boolean, intersectionRatio: number) => ({
    id,
    isIntersecting,
    intersectionRatio,
  });

  it.each([
    [
      "the more visible of two sections",
      [sighting("account", true, 0.4), sighting("models", true, 0.9)],
      "models",
    ],
    [
      "the only intersecting one",
      [sighting("account", false, 0), sighting("about", true, 0.1)],
      "about",
    ],
    [
      "the previous one in a gap",
      [sighting("account", false, 0), sighting("models", false, 0)],
      "language",
    ],
    ["the previous one for an empty report", [], "language"],
  ])("marks %s", (_name, sightings, active) => {
    expect(pickActiveSection(sightings, "language")).toBe(active);
  });
});

describe("system snapshot", () => {
  const base: SnapshotInput = {
    status: "connected",
    runtimeState: "ready",
    lastError: null,
    runtimeSessionId: "rs-1",
    conversationId: "c-1",
  };
  const facts = (input: Partial<SnapshotInput>) =>
    snapshotFacts({ ...base, ...input }).map((fact) => [fact.value, fact.tone ?? null]);

  it.each<[string, Partial<SnapshotInput>, (string | null)[][]]>([
    [
      "a ready session",
      {},
      [
        ["Connected", "ready"],
        ["Ready", "ready"],
        ["c-1", null],
        ["rs-1", null],
      ],
    ],
    [
      "disconnected with an error",
      { status: "disconnected", lastError: "boom", runtimeState: "idle", runtimeSessionId: null },
      [
        ["Disconnected", "error"],
        ["Not ready", "wait"],
        ["c-1", null],
        ["Waiting for hello_ack", null],
      ],
    ],
    [
      "connected with a stale error",
      { lastError: "old" },
      [
        ["Connected", "ready"],
        ["Ready", "ready"],
        ["c-1", null],
        ["rs-1", null],
      ],
    ],
    [
      "reconnecting, awaiting the handshake, no conversation",
      { status: "reconnecting", runtimeState: "awaiting_handshake", conversationId: null },
      [
        ["Reconnecting", "wait"],
        ["Awaiting handshake", "wait"],
        ["New conversation", null],
        ["rs-1", null],
      ],
    ],
    [
      "connecting",
      { status: "connecting", runtimeState: "ready", runtimeSessionId: null },
      [
        ["Connecting", "wait"],
        ["Not ready", "wait"],
        ["c-1", null],
        ["Waiting for hello_ack", null],
      ],
    ],
  ])("%s", (_name, input, expected) => {
    expect(facts(input)).toEqual(expected);
  });
});

describe("keyboard cheat sheet", () => {
  it.each([
    ["macos", "⌘", "⌘K"],
    ["windows", "Ctrl+", "Ctrl+K"],
    ["linux", "Ctrl+", "Ctrl+K"],
    ["other", "Ctrl+", "Ctrl+K"],
    [null, "Ctrl+", "Ctrl+K"],
  ])("on %j the modifier is %j and the palette reads %j", (platform, modifier, palette) => {
    expect(shortcutModifier(platform)).toBe(modifier);
    expect(keyCaps(["mod", "K"], modifier).join("+")).toBe(palette);
  });

  it("lists the rows with their key caps", () => {
    document.documentElement.setAttribute("data-platform", "linux");
    render(<ShortcutCheatSheet />);
    const row = (label: string) => screen.getByText(label).parentElement?.textContent;
    expect(row("Open command palette")).toBe("Open command paletteCtrl+K");
    expect(row("Newline")).toBe("NewlineShift+Enter");
    expect(row("Open skill picker")).toBe("Open skill picker/");
  });
});

describe("account header", () => {
  it("says when nobody is signed in", () => {
    render(<AccountHeader />);
    expect(screen.getByText("Not signed in.")).toBeDefined();
  });

  it("shows a user without a name by the e-mail, twice, and its first letter", () => {
    useAuthStore.getState().setSession({ accessToken: "t", user: account("zoe", "") });
    const { container } = render(<AccountHeader />);
    expect(container.querySelector(".qv-account__avatar")?.textContent).toBe("Z");
    expect(screen.getAllByText("zoe@example.test")).toHaveLength(2);
    expect(container.querySelector(".qv-account__plan")?.textContent).toBe("pro");
  });
});

describe("plan and usage panel", () => {
  const summary = (aiRequests: number): UsageSummary => ({
    usage: { aiRequests, tokensIn: 1, tokensOut: 1 },
    plan: { code: "pro", priceCents: 2000 },
  });
  const figure = (label: string) =>
    screen.getByText(label).parentElement?.querySelector(".qv-usage__value")?.textContent;

  it("drops the previous user's figures before loading the next user's", async () => {
    useAuthStore.getState().setSession({ accessToken: "t1", user: account("first") });
    render(<UsagePlanPanel />);
    expect(figure("AI requests (period)")).toBe("…");
    await settle(() => pending.get("first")?.(summary(1234)));
    expect(figure("AI requests (period)")).toBe("1,234");

    act(() => useAuthStore.getState().setSession({ accessToken: "t2", user: account("second") }));
    expect(figure("AI requests (period)")).toBe("…");
    // A late answer for the first user changes nothing.
    await settle(() => pending.get("first")?.(summary(9)));
    expect(figure("AI requests (period)")).toBe("…");
    await settle(() => pending.get("second")?.(summary(7)));
    expect(figure("AI requests (period)")).toBe("7");
    expect(screen.getByRole("button", { name: "Manage subscription" })).toBeDefined();
  });

  it("asks a signed-out user to sign in", () => {
    render(<UsagePlanPanel />);
    expect(screen.getByText("Sign in to view your plan and usage.")).toBeDefined();
    expect(within(document.body).queryByRole("button")).toBeNull();
  });
});
