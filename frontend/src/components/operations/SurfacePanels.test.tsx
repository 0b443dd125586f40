import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  installNativeDouble,
  sentFrames,
  uninstallNativeDouble,
  type NativeDouble,
} from "../../lib/native/testing";
import { installStoreDouble } from "../../lib/native/store-testing";
import { useCapabilityStore } from "../../stores/capability-store";
import { useMcpManagerStore, type McpServerEntry } from "../../stores/mcp-manager-store";
import { useSessionStore } from "../../stores/session-store";
import { McpManagerPanel } from "./mcp/McpManagerPanel";
import { SurfaceReadinessPanel } from "./SurfaceReadinessPanel";

let native: NativeDouble;

const sent = () => sentFrames(native);

function hydrate(client: Record<string, boolean>, role: Record<string, boolean> = {}): void {
  useCapabilityStore.getState().hydrate({ capabilities: [], features: { client, role } });
}

function server(id: string, more: Partial<McpServerEntry> = {}): McpServerEntry {
  return {
    id,
    displayName: `Server ${id}`,
    command: "npx",
    args: ["-y", `@example/${id}`],
    status: "stopped",
    installedAt: 0,
    tools: [],
    ...more,
  };
}

beforeEach(() => {
  native = installNativeDouble();
  installStoreDouble(native);
  native.handle("ws_send", () => null);
  useCapabilityStore.getState().reset();
  useMcpManagerStore.getState().reset();
  useSessionStore.setState({ conversationId: null, runtimeSessionId: null, workspace: null });
});

afterEach(() => {
  uninstallNativeDouble();
});

describe("SurfaceReadinessPanel", () => {
  it("waits for the handshake", () => {
    render(<SurfaceReadinessPanel />);
    expect(screen.getByText("Waiting for capability handshake…")).toBeTruthy();
  });

  it("groups the capabilities and shows the routing ids", () => {
    hydrate({ chat: true, file_diff: true }, { chat: true, cascade: true });
    useSessionStore.setState({
      runtimeSessionId: "rs-9",
      workspace: { path: "/home/t/demo", name: "demo" },
    });
    render(<SurfaceReadinessPanel />);
    const group = (name: string) =>
      within(screen.getByRole("group", { name })).getAllByRole("listitem");
    expect(group("Active").map((item) => item.textContent)).toEqual(["Chat", "file diff"]);
    expect(group("On plan · not on Desktop").map((item) => item.textContent)).toEqual(["Cascade"]);
    expect(group("Deferred").map((item) => item.textContent)).toEqual(["Inline edit"]);
    expect(group("Runtime (workspace_*)")).toHaveLength(7);
    const routing = screen.getByRole("group", { name: "Routing diagnostics" }).textContent;
    expect(routing).toContain("rs-9");
    expect(routing).toContain("Conversationpending");
    expect(routing).toContain("desktop:/home/t/demo");
  });

  it("shows None for empty side groups and no active capability", () => {
    hydrate({ inline_edit: true });
    render(<SurfaceReadinessPanel />);
    expect(screen.getByText("No active capabilities.")).toBeTruthy();
    expect(screen.getAllByText("None")).toHaveLength(2);
  });
});

describe("McpManagerPanel", () => {
  it("waits for the handshake and asks nothing", () => {
    render(<McpManagerPanel />);
    expect(screen.getByText("Waiting for capability handshake…")).toBeTruthy();
    expect(sent()).toEqual([]);
  });

  it.each([
    [{}, "MCP is not part of the Desktop runtime contract for this client."],
    [
      { workspace_mcp: true },
      "Allowed by your plan but Desktop has not negotiated the MCP runner yet.",
    ],
  ])("stays disabled without the client feature (role %o)", (role, line) => {
    hydrate({ chat: true }, role);
    render(<McpManagerPanel />);
    expect(screen.getByText("Unsupported on Desktop")).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
    expect(sent()).toEqual([]);
  });

  it("is enabled by workspace_mcp alone and asks for both lists", async () => {
    hydrate({ workspace_mcp: true });
    render(<McpManagerPanel />);
    await act(() => Promise.resolve());
    expect(sent().map((message) => message.type)).toEqual([
      "mcp_discovery.get_installed",
      "mcp_discovery.get_available",
    ]);
    expect(screen.getByText("No marketplace servers available for this account.")).toBeTruthy();
  });

  it("shows a failed hydration's reason", async () => {
    native.handle("ws_send", () => {
      throw new Error("not connected");
    });
    hydrate({ mcp: true });
    render(<McpManagerPanel />);
    expect((await screen.findByRole("alert")).textContent).toBe("not connected");
  });

  it("draws a server row with six tool chips, its failure, and busy buttons", () => {
    hydrate({ mcp: true });
    const tools = Array.from({ length: 8 }, (_, at) => ({
      name: `tool${at}`,
      requiresApproval: at === 0,
    }));
    useMcpManagerStore
      .getState()
      .setInstalled([
        server("a", { status: "failed", lastFailureReason: "spawn npx ENOENT", tools }),
        server("b", { status: "starting" }),
      ]);
    useMcpManagerStore.getState().setBusy("b", true);
    render(<McpManagerPanel />);
    const row = (id: string) =>
      screen.getAllByRole("listitem").find((item) => item.dataset.serverId === id) ?? document.body;
    const a = within(row("a"));
    expect(a.getByText("Failed")).toBeTruthy();
    expect(a.getByText("npx -y @example/a")).toBeTruthy();
    expect(a.getByText("spawn npx ENOENT")).toBeTruthy();
    const chips = row("a").querySelectorAll(".qv-ops-chip");
    expect(chips).toHaveLength(6);
    expect(chips[0]?.getAttribute("title")).toBe("Requires Desktop user approval before dispatch");
    expect(chips[1]?.getAttribute("title")).toBe("Auto-runnable tool");
    fireEvent.click(a.getByRole("button", { name: "Start" }));
    expect(sent().at(-1)).toMatchObject({
      type: "mcp_discovery.toggle_server",
      data: { serverId: "a", enabled: true },
    });
    const b = within(row("b"));
    const stop = b.getByRole("button", { name: "Stop" });
    expect(stop.getAttribute("title")).toBe("Stop Server b");
    expect(stop).toHaveProperty("disabled", true);
    expect(b.getByRole("button", { name: "Uninstall" })).toHaveProperty("disabled", true);
  });

  it("lists at most six marketplace servers with their tool counts", () => {
    hydrate({ mcp: true });
    useMcpManagerStore.getState().setAvailable(
      Array.from({ length: 7 }, (_, at) => ({
        id: `m${at}`,
        displayName: `Market ${at}`,
        ...(at === 0 ? { toolCount: 3, command: "uvx" } : {}),
      })),
    );
    render(<McpManagerPanel />);
    const market = screen.getByRole("group", { name: "Marketplace" });
    const install = within(market).getAllByRole("button", { name: "Install" });
    expect(install).toHaveLength(6);
    expect(install[0]?.getAttribute("title")).toBe("Install Market 0");
    expect(market.textContent).toContain("3 tools uvx");
    expect(market.textContent).toContain("0 tools");
  });

  it("checks the custom form and adds exactly the typed server", async () => {
    hydrate({ mcp: true });
    render(<McpManagerPanel />);
    fireEvent.click(screen.getByRole("button", { name: "Custom server" }));
    const form = within(screen.getByRole("group", { name: "Custom server" }));
    const field = (label: string) => form.getByLabelText(label);
    expect((field("Command") as HTMLInputElement).value).toBe("npx");
    fireEvent.change(field("Server id"), { target: { value: "mine" } });
    fireEvent.change(field("Arguments (JSON list)"), { target: { value: '["-y", 2]' } });
    fireEvent.click(form.getByRole("button", { name: "Add and start" }));
    expect(form.getByRole("alert").textContent).toBe("Args must be a JSON string array.");
    const before = sent().length;
    fireEvent.change(field("Arguments (JSON list)"), { target: { value: '["-y", "srv"]' } });
    fireEvent.change(field("Environment (JSON object)"), { target: { value: '{"PORT": 1}' } });
    fireEvent.click(form.getByRole("button", { name: "Add and start" }));
    expect(form.queryByRole("alert")).toBeNull();
    await vi.waitFor(() => expect(sent().length).toBeGreaterThan(before));
    const added = sent().slice(before);
    expect(added).toHaveLength(1);
    expect(added[0]).toMatchObject({
      type: "mcp.custom.add",
      data: {
        serverId: "mine",
        config: {
          serverId: "mine",
          command: "npx",
          args: ["-y", "srv"],
          env: { PORT: "1" },
          source: "local",
          localApprovalGranted: true,
        },
      },
    });
    expect((field("Server id") as HTMLInputElement).value).toBe("mine");
  });
});
