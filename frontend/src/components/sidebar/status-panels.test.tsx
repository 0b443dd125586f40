import { cleanup, render, screen } from "@testing-library/react";
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { deriveLink, type LinkKind } from "../../lib/agent-state";
import { useCapabilityStore } from "../../stores/capability-store";
import type { ConnectionStatus, RuntimeConnectionState } from "../../stores/connection-store";
import { capabilityBuckets, CapabilitySummary } from "./CapabilitySummary";
import { runtimeStatus } from "./RuntimeStatusBadge";

afterEach(() => {
  cleanup();
  useCapabilityStore.getState().reset();
});

describe("deriveLink", () => {
  it.each<[ConnectionStatus, RuntimeConnectionState, string | null, LinkKind, string | undefined]>([
    [
      "disconnected",
      "ready",
      "s",
      "offline",
      "Not connected to the gateway. Check your network or sign-in state.",
    ],
    ["connecting", "idle", null, "connecting", "Opening a secure desktop session."],
    [
      "reconnecting",
      "ready",
      "s",
      "reconnecting",
      "Desktop lost the gateway link and is retrying.",
    ],
    [
      "connected",
      "awaiting_handshake",
      "s",
      "handshake-pending",
      "Gateway is handing this session off to the desktop runtime.",
    ],
    [
      "connected",
      "ready",
      null,
      "handshake-pending",
      "Runtime has not confirmed yet. Send once it reports ready.",
    ],
    [
      "connected",
      "idle",
      "s",
      "handshake-pending",
      "Runtime has not confirmed yet. Send once it reports ready.",
    ],
    ["connected", "ready", "s", "ready", undefined],
  ])("%s, runtime %s, session %s -> %s", (status, runtimeState, runtimeSessionId, kind, detail) => {
    const link = deriveLink({ status, runtimeState, runtimeSessionId });
    expect(link.kind).toBe(kind);
    expect("detail" in link ? link.detail : undefined).toBe(detail);
  });
});

describe("runtimeStatus", () => {
  const row = ({ text, tone }: { text: string; tone: string }) => `${text} (${tone})`;
  it.each<[LinkKind, string | null, boolean, string, string, string]>([
    ["ready", null, true, "Standalone (ready)", "Online (ready)", "Ready (ready)"],
    [
      "ready",
      "boom",
      false,
      "Connecting desktop… (wait)",
      "Online (ready)",
      "Hydrating capabilities… (wait)",
    ],
    [
      "handshake-pending",
      null,
      false,
      "Connecting desktop… (wait)",
      "Online (ready)",
      "Waiting for runtime handshake (wait)",
    ],
    [
      "connecting",
      null,
      false,
      "Connecting to gateway… (wait)",
      "Connecting… (wait)",
      "Not ready yet (idle)",
    ],
    [
      "reconnecting",
      null,
      true,
      "Connecting to gateway… (wait)",
      "Reconnecting… (wait)",
      "Not ready yet (idle)",
    ],
    [
      "offline",
      null,
      false,
      "Desktop disconnected (idle)",
      "Offline (idle)",
      "Not ready yet (idle)",
    ],
    [
      "offline",
      "Gateway unreachable",
      false,
      "Gateway error (error)",
      "Error (error)",
      "Not ready yet (idle)",
    ],
    [
      "handshake-pending",
      "late",
      false,
      "Gateway error (error)",
      "Error (error)",
      "Waiting for runtime handshake (wait)",
    ],
  ])(
    "link %s, error %s, hydrated %s",
    (link, lastError, capabilitiesHydrated, headline, gateway, runtime) => {
      const status = runtimeStatus({ link, lastError, capabilitiesHydrated });
      expect([row(status.headline), row(status.gateway), row(status.runtime)]).toEqual([
        headline,
        gateway,
        runtime,
      ]);
    },
  );
});

describe("CapabilitySummary", () => {
  it("puts every role capability in one bucket, sorted", () => {
    expect(
      capabilityBuckets({
        role: { terminal: true, chat: true, cascade: true, browser: false, tdd: false },
        client: { chat: true, terminal: true, mcp: true },
      }),
    ).toEqual({
      active: ["chat", "terminal"],
      "on-plan": ["cascade"],
      "off-desktop": ["browser", "tdd"],
    });
  });

  it("waits for the handshake, then shows counts, groups, labels and the tool count", () => {
    render(<CapabilitySummary />);
    expect(screen.getByText("Waiting for capability handshake…")).toBeDefined();
    act(() => useCapabilityStore.getState().hydrate({ capabilities: [], features: {} }));
    expect(screen.getByText("No capabilities reported by gateway.")).toBeDefined();
    act(() =>
      useCapabilityStore.getState().hydrate({
        capabilities: [],
        features: { role: { cloud_agent: false, plan_mode: true, new_thing: false }, client: {} },
      }),
    );
    expect(screen.getByText("0 active · 3 inactive")).toBeDefined();
    expect(screen.getByText("No capabilities active yet.")).toBeDefined();
    expect(screen.getByText("Plan mode").title).toBe(
      "Allowed by your plan but not negotiated for Desktop",
    );
    expect(screen.getByText("new thing").className).toBe("qv-capabilities__struck");
    expect(screen.getByText("Background agents").title).toBe("Not available on Desktop");
    expect(screen.getByText("22 local tools wired")).toBeDefined();
  });
});
