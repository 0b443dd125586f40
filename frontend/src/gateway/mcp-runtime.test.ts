import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installStoreDouble, type StoreDouble } from "../lib/native/store-testing";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useConnectionStore } from "../stores/connection-store";
import { useMcpManagerStore } from "../stores/mcp-manager-store";
import {
  addCustomMcpServer,
  applyMcpGatewayMessage,
  installMcpServer,
  requestMcpHydration,
  toggleMcpServer,
  uninstallMcpServer,
} from "./mcp-runtime";
import { deliver, startGatewayHarness, type GatewayHarness } from "./test-support";

let harness: GatewayHarness;
let prefs: StoreDouble;
/** The config each mcp_start_server call received. */
let started: Record<string, unknown>[];

const CATALOG = {
  tools: [
    { name: "echo", description: "Echoes" },
    { name: "  " },
    7,
    { name: "add", description: "" },
  ],
  resources: [],
  prompts: [],
  protocolVersion: "2024-11-05",
  transport: "stdio",
  featureSupport: { tools: true, resources: false, prompts: false },
};

beforeEach(() => {
  harness = startGatewayHarness();
  prefs = installStoreDouble(harness.native);
  useMcpManagerStore.getState().reset();
  started = [];
  harness.native.handle("mcp_start_server", (args) => {
    const config = args.config as Record<string, unknown>;
    started.push(config);
    if (config.command === "python3") throw new Error("MCP command is not allowlisted: python3");
    if (config.source !== "catalog" && config.localApprovalGranted !== true) {
      throw new Error(
        "MCP server start requires trusted catalog config or explicit local approval",
      );
    }
    return { serverId: config.serverId, catalog: CATALOG };
  });
});

afterEach(() => {
  uninstallNativeDouble();
});

/** Delivers a message and waits until the page has sent `count` messages in all. */
async function deliverAndWait(frame: unknown, count: number) {
  deliver(frame);
  await vi.waitFor(() => expect(harness.sent().length).toBeGreaterThanOrEqual(count));
  return harness.sent();
}

const start = (config: Record<string, unknown>) => ({ type: "mcp.server.start", data: { config } });

describe("mcp.server.start", () => {
  it("starts the server, answers the catalogue and the running status, and lists its tools", async () => {
    const sent = await deliverAndWait(
      start({
        serverId: "s1",
        command: "npx",
        args: ["-y", 3, "pkg"],
        source: "catalog",
        extra: 1,
      }),
      2,
    );
    expect(started).toEqual([
      {
        serverId: "s1",
        command: "npx",
        args: ["-y", "pkg"],
        env: {},
        source: "catalog",
        trusted: false,
        localApprovalGranted: false,
      },
    ]);
    expect(sent).toEqual([
      { type: "mcp.server.catalog", data: { serverId: "s1", catalog: CATALOG } },
      { type: "mcp.server.status", data: { serverId: "s1", status: "running" } },
    ]);
    const [entry] = useMcpManagerStore.getState().servers;
    expect(entry).toMatchObject({
      id: "s1",
      command: "npx",
      args: ["-y", "pkg"],
      status: "running",
    });
    expect(entry?.tools).toEqual([
      { name: "echo", description: "Echoes", requiresApproval: true },
      { name: "add", requiresApproval: true },
    ]);
  });

  it("reports a refusal as an error status and keeps the text on the entry", async () => {
    const sent = await deliverAndWait(
      start({ serverId: "s2", command: "python3", source: "catalog" }),
      1,
    );
    expect(sent).toEqual([
      {
        type: "mcp.server.status",
        data: { serverId: "s2", status: "error", error: "MCP command is not allowlisted: python3" },
      },
    ]);
    expect(useMcpManagerStore.getState().servers[0]).toMatchObject({
      status: "failed",
      lastFailureReason: "MCP command is not allowlisted: python3",
    });
  });

  it("sends nothing for a config without a command and shows the text", async () => {
    deliver(start({ serverId: "s3", command: "   " }));
    await vi.waitFor(() =>
      expect(useConnectionStore.getState().lastError).toBe(
        "MCP server config requires serverId and command",
      ),
    );
    expect(harness.sent()).toEqual([]);
    expect(started).toEqual([]);
  });
});

describe("local approval", () => {
  const custom = {
    serverId: "mine",
    command: "npx",
    args: ["-y", "my-server"],
    env: { GITHUB_TOKEN: "ghp_secret_value" },
    source: "local" as const,
    trusted: false,
    localApprovalGranted: true,
  };

  it("is not taken from the gateway for a configuration never approved here", async () => {
    const sent = await deliverAndWait(start({ ...custom }), 1);
    expect(started[0]?.localApprovalGranted).toBe(false);
    expect(sent[0]).toMatchObject({
      data: {
        status: "error",
        error: "MCP server start requires trusted catalog config or explicit local approval",
      },
    });
  });

  it("counts for exactly the configuration the user added, which is stored without its values", async () => {
    await addCustomMcpServer(custom);
    expect(harness.sent()[0]).toMatchObject({
      type: "mcp.custom.add",
      data: { serverId: "mine", config: custom },
    });
    expect(JSON.stringify(prefs.files.get("prefs.json"))).not.toContain("ghp_secret_value");

    await deliverAndWait(start({ ...custom }), 3);
    await deliverAndWait(start({ ...custom, args: ["-y", "other-server"] }), 4);
    await deliverAndWait(start({ ...custom, env: { GITHUB_TOKEN: "another" } }), 5);
    expect(started.map((config) => config.localApprovalGranted)).toEqual([true, false, false]);
  });
});

describe("mcp.tool.execute", () => {
  beforeEach(() => {
    harness.native.handle("mcp_execute_tool", (args) => {
      if (args.toolName === "broken") throw new Error("MCP server 'x' is not registered");
      return { echoed: args.args };
    });
  });

  it.each([
    [
      "a call id only on the message",
      {
        type: "mcp.tool.execute",
        requestId: "r1",
        data: { serverId: "x", toolName: "echo", args: null },
      },
      {
        type: "mcp.tool.result",
        callId: "r1",
        requestId: "r1",
        success: true,
        result: { echoed: {} },
      },
    ],
    [
      "the payload's call id first",
      {
        type: "mcp.tool.execute",
        requestId: "r2",
        payload: { callId: "c2", serverId: "x", toolName: "echo", args: [1] },
      },
      {
        type: "mcp.tool.result",
        callId: "c2",
        requestId: "c2",
        success: true,
        result: { echoed: [1] },
      },
    ],
    [
      "a failed call",
      { type: "mcp.tool.execute", data: { callId: "c3", serverId: "x", toolName: "broken" } },
      {
        type: "mcp.tool.result",
        callId: "c3",
        requestId: "c3",
        success: false,
        error: "MCP server 'x' is not registered",
      },
    ],
  ])("%s", async (_name, frame, reply) => {
    expect(await deliverAndWait(frame, 1)).toEqual([reply]);
  });

  it("drops a call whose only call id is blank", async () => {
    vi.useFakeTimers();
    deliver({ type: "mcp.tool.execute", data: { callId: "   ", serverId: "x", toolName: "echo" } });
    await vi.runAllTimersAsync();
    vi.useRealTimers();
    expect(harness.native.calls.some((call) => call.cmd === "mcp_execute_tool")).toBe(false);
    expect(harness.sent()).toEqual([]);
  });
});

describe("mcp.server.stop", () => {
  it("stops the server and answers its status", async () => {
    harness.native.handle("mcp_stop_server", () => null);
    useMcpManagerStore.getState().upsert({
      id: "s1",
      displayName: "s1",
      command: "npx",
      args: [],
      status: "running",
      installedAt: 1,
      tools: [],
    });
    const sent = await deliverAndWait({ type: "mcp.server.stop", payload: { serverId: "s1" } }, 1);
    expect(sent).toEqual([
      { type: "mcp.server.status", data: { serverId: "s1", status: "stopped" } },
    ]);
    expect(useMcpManagerStore.getState().servers[0]?.status).toBe("stopped");
  });

  it("shows the text of a stop without a server id", async () => {
    deliver({ type: "mcp.server.stop", data: {} });
    await vi.waitFor(() =>
      expect(useConnectionStore.getState().lastError).toBe(
        "Missing serverId in mcp.server.stop payload",
      ),
    );
  });
});

describe("the gateway's answers about servers", () => {
  const entry = (id: string, status: "running" | "stopped" = "running") => ({
    id,
    displayName: id,
    command: "npx",
    args: [],
    status,
    installedAt: 1,
    tools: [],
  });

  it("maps status updates and clears the busy mark", () => {
    const store = useMcpManagerStore.getState();
    store.upsert(entry("a"));
    store.setBusy("a", true);
    expect(
      applyMcpGatewayMessage({
        type: "mcp.server.status_update",
        data: { serverId: "a", status: "starting" },
      }),
    ).toBe(true);
    expect(useMcpManagerStore.getState().servers[0]?.status).toBe("stopped");
    expect(useMcpManagerStore.getState().busyServerIds).toEqual([]);
    applyMcpGatewayMessage({
      type: "mcp.server.status_update",
      data: { serverId: "a", status: "error", error: "crashed" },
    });
    expect(useMcpManagerStore.getState().servers[0]).toMatchObject({
      status: "failed",
      lastFailureReason: "crashed",
    });
    expect(applyMcpGatewayMessage({ type: "mcp.server.status_update", data: {} })).toBe(false);
  });

  it("normalises the installed and the available servers", () => {
    useMcpManagerStore.getState().setAvailable([{ id: "gh", displayName: "GitHub" }]);
    const consumed = applyMcpGatewayMessage({
      type: "user_settings_response",
      data: {
        type: "installed_mcp_servers",
        servers: [
          {
            id: "gh",
            status: "active",
            config: { command: "npx", args: ["-y", "gh"], tools: [{ name: "t" }] },
          },
          { serverId: "off", name: "Off", enabled: false, error: "quota" },
          { serverId: "" },
          "junk",
        ],
      },
    });
    expect(consumed).toBe(true);
    const { servers, availableServers } = useMcpManagerStore.getState();
    expect(
      servers.map(({ id, displayName, command, args, status }) => ({
        id,
        displayName,
        command,
        args,
        status,
      })),
    ).toEqual([
      { id: "gh", displayName: "gh", command: "npx", args: ["-y", "gh"], status: "running" },
      { id: "off", displayName: "Off", command: "", args: [], status: "stopped" },
    ]);
    expect(servers[0]?.tools).toEqual([{ name: "t", requiresApproval: true }]);
    expect(servers[1]?.lastFailureReason).toBe("quota");
    expect(availableServers).toEqual([]);

    applyMcpGatewayMessage({
      type: "user_settings_response",
      payload: {
        type: "available_mcp_servers",
        servers: [
          { name: "fs", description: "Files", catalog: { tools: [1, 2] } },
          { toolCount: 3 },
        ],
      },
    });
    expect(useMcpManagerStore.getState().availableServers).toEqual([
      { id: "fs", displayName: "fs", description: "Files", args: [], toolCount: 2 },
    ]);
  });

  it("leaves what it does not know to the rest of the dispatch", () => {
    expect(
      applyMcpGatewayMessage({
        type: "user_settings_response",
        data: { type: "installed_mcp_servers", servers: {} },
      }),
    ).toBe(false);
    expect(
      applyMcpGatewayMessage({ type: "user_settings_response", data: { type: "theme" } }),
    ).toBe(false);
    expect(applyMcpGatewayMessage({ type: "user_settings_error", error: "" })).toBe(false);
    expect(useMcpManagerStore.getState().error).toBe("MCP request failed");
  });
});

describe("the manager panel's requests", () => {
  it("marks the server busy and sends the request with its id", async () => {
    vi.spyOn(Date, "now").mockReturnValue(1700);
    useMcpManagerStore.getState().setError("old");
    await toggleMcpServer("gh", false);
    await requestMcpHydration();
    expect(harness.sent()).toEqual([
      {
        type: "mcp_discovery.toggle_server",
        requestId: "desktop-mcp-toggle-gh-1700",
        data: { serverId: "gh", enabled: false },
      },
      { type: "mcp_discovery.get_installed", requestId: "desktop-mcp-installed-1700", data: {} },
      { type: "mcp_discovery.get_available", requestId: "desktop-mcp-available-1700", data: {} },
    ]);
    expect(useMcpManagerStore.getState()).toMatchObject({ busyServerIds: ["gh"], error: null });
    vi.restoreAllMocks();
  });
  it.each([
    ["install", () => installMcpServer("gh")],
    ["start", () => toggleMcpServer("gh", true)],
    ["stop", () => toggleMcpServer("gh", false)],
    ["uninstall", () => uninstallMcpServer("gh")],
    [
      "add and start",
      () =>
        addCustomMcpServer({
          serverId: "gh",
          command: "npx",
          args: [],
          env: {},
          source: "local",
          trusted: false,
          localApprovalGranted: true,
        }),
    ],
  ])("frees the server and shows why when %s cannot be sent", async (_name, request) => {
    harness.native.handle("ws_send", () => {
      throw new Error("not connected");
    });
    useMcpManagerStore.getState().setBusy("other", true);
    await request();
    expect(useMcpManagerStore.getState()).toMatchObject({
      busyServerIds: ["other"],
      error: "not connected",
    });
  });
});

describe("useMcpManagerStore", () => {
  it("changes nothing for a status of an unknown id and keeps reasons unless given", () => {
    const store = useMcpManagerStore.getState();
    store.upsert({
      id: "a",
      displayName: "a",
      command: "",
      args: [],
      status: "failed",
      installedAt: 1,
      lastFailureReason: "x",
      tools: [],
    });
    const before = useMcpManagerStore.getState().servers;
    store.setStatus("zz", "running");
    expect(useMcpManagerStore.getState().servers).toEqual(before);
    store.setStatus("a", "running");
    expect(useMcpManagerStore.getState().servers[0]).toMatchObject({
      status: "running",
      lastFailureReason: "x",
    });
    expect(useMcpManagerStore.getState().servers[0]?.lastStartedAt).toEqual(expect.any(Number));
  });
});
