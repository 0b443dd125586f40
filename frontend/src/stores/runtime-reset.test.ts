import { describe, expect, it } from "vitest";
import { useCapabilityStore, capabilityResult } from "./capability-store";
import { useAuthStore } from "./auth-store";
import { useConnectionStore } from "./connection-store";
import {
  bindDesktopRuntimeToAuth,
  registerRuntimeReset,
  resetWorkspaceScopedDesktopState,
} from "./runtime-reset";

const user = (id: string) => ({ id, email: "", name: "", role: "", plan: "", planCode: "" });

describe("runtime resets", () => {
  it("empties the registered stores in order, and the auth-scoped ones on a user change", () => {
    const order: string[] = [];
    registerRuntimeReset("timeline", () => order.push("timeline"));
    registerRuntimeReset("pendingToolApprovals", () => order.push("pendingToolApprovals"));
    registerRuntimeReset("byokRemote", () => order.push("byokRemote"));
    registerRuntimeReset("gatewayResume", () => order.push("gatewayResume"));
    useCapabilityStore
      .getState()
      .hydrate({ capabilities: ["checkpoint"], features: { client: { checkpoint: true } } });
    useConnectionStore.getState().setError("boom");

    resetWorkspaceScopedDesktopState();
    expect(order).toEqual(["pendingToolApprovals", "timeline"]);
    expect(useCapabilityStore.getState().hydrated).toBe(false);
    expect(useConnectionStore.getState().lastError).toBeNull();

    order.length = 0;
    bindDesktopRuntimeToAuth();
    bindDesktopRuntimeToAuth();
    useAuthStore.getState().setSession({ accessToken: "a", user: user("alice") });
    useAuthStore.getState().setSession({ accessToken: "b", user: user("alice") });
    useAuthStore.getState().clearSession();
    expect(order).toEqual([
      ...["pendingToolApprovals", "timeline", "byokRemote", "gatewayResume"],
      ...["pendingToolApprovals", "timeline", "byokRemote", "gatewayResume"],
    ]);
  });
});

describe("capabilities", () => {
  it.each([
    [
      { hydrated: false, client: {} },
      { available: false, reason: "waiting for handshake" },
    ],
    [
      { hydrated: true, client: {} },
      { available: false, reason: "capability 'checkpoint' not enabled for desktop" },
    ],
    [
      { hydrated: true, client: { checkpoint: "yes" } },
      { available: false, reason: "capability 'checkpoint' not enabled for desktop" },
    ],
    [{ hydrated: true, client: { checkpoint: true } }, { available: true }],
  ])("%j gives %j", ({ hydrated, client }, expected) => {
    const features = { global: {}, role: {}, client: client as Record<string, boolean> };
    expect(capabilityResult({ hydrated, features }, "checkpoint")).toEqual(expected);
  });

  it("makes every feature unavailable when the handshake has no client map", () => {
    useCapabilityStore
      .getState()
      .hydrate({ capabilities: ["cloud_agent"], features: { global: { cloud_agent: true } } });
    expect(useCapabilityStore.getState().has("cloud_agent")).toBe(false);
  });
});
