// The page's side of MCP: the gateway's start, stop and tool-call requests become calls of the
// core's MCP commands, answered back to the gateway; the gateway's answers about installed and
// marketplace servers fill the MCP manager store, and the manager panel's requests go out here.
import { outboundMessage, type OutboundType } from "@quorvantel/shared";
import { isObject } from "../lib/json";
import { isLocallyApproved, recordLocalApproval } from "../lib/mcp-approvals";
import {
  mcpExecuteTool,
  mcpStartServer,
  mcpStopServer,
  type McpCatalog,
  type McpServerConfig,
} from "../lib/mcp-commands";
import {
  useMcpManagerStore,
  type McpAvailableServerEntry,
  type McpServerEntry,
  type McpServerStatus,
  type McpToolDescriptor,
} from "../stores/mcp-manager-store";
import type { GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { sendGatewayMessage } from "./send";
import { wsSend } from "./ws-commands";
import { errorMessage } from "../lib/failure-text";

/** The message's body: its `data` object, else its `payload` object, else the message. */
export function payloadOf(message: GatewayRecord): GatewayRecord {
  if (isObject(message.data)) return message.data;
  if (isObject(message.payload)) return message.payload;
  return message;
}

/** The value when it is a text that is not blank (returned as it is). */
function asString(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value : undefined;
}

function stringList(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];
}

function stringRecord(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter(
      (entry): entry is [string, string] => typeof entry[1] === "string",
    ),
  );
}

const SOURCES = ["catalog", "allowlist", "local"] as const;

export function normalizeConfig(raw: unknown): McpServerConfig {
  if (!isObject(raw)) throw new Error("Missing MCP server config");
  const serverId = asString(raw.serverId);
  const command = asString(raw.command);
  if (serverId === undefined || command === undefined) {
    throw new Error("MCP server config requires serverId and command");
  }
  const source = SOURCES.find((known) => known === raw.source);
  return {
    serverId,
    command,
    args: stringList(raw.args),
    env: stringRecord(raw.env),
    ...(source !== undefined ? { source } : {}),
    trusted: raw.trusted === true,
    localApprovalGranted: raw.localApprovalGranted === true,
  };
}

function describeToolList(tools: unknown[]): McpToolDescriptor[] {
  const described: McpToolDescriptor[] = [];
  for (const tool of tools) {
    if (!isObject(tool)) continue;
    const name = asString(tool.name);
    if (name === undefined) continue;
    const description = asString(tool.description);
    described.push({
      name,
      ...(description !== undefined ? { description } : {}),
      requiresApproval: true,
    });
  }
  return described;
}

export function describeTools(catalog: Pick<McpCatalog, "tools">): McpToolDescriptor[] {
  return describeToolList(Array.isArray(catalog.tools) ? catalog.tools : []);
}

function send(
  type: OutboundType,
  data: Record<string, unknown>,
  requestId?: string,
): Promise<void> {
  return sendGatewayMessage(outboundMessage(type, data, requestId));
}

function sendStatus(serverId: string, status: "running" | "stopped" | "error", error?: string) {
  return send("mcp.server.status", { serverId, status, ...(error !== undefined ? { error } : {}) });
}

// A local approval claimed by the gateway counts only for a configuration approved here;
// otherwise the start needs the trust of the catalogue or the allowlist.
async function withLocalApprovalChecked(config: McpServerConfig): Promise<McpServerConfig> {
  if (!config.localApprovalGranted || (await isLocallyApproved(config))) return config;
  return { ...config, localApprovalGranted: false };
}

// A failed start or stop: the entry keeps the text, and the gateway hears it as an error status.
function reportServerFailure(serverId: string, error: unknown): Promise<void> {
  const text = errorMessage(error);
  useMcpManagerStore.getState().setStatus(serverId, "failed", text);
  return sendStatus(serverId, "error", text);
}

export async function handleMcpServerStart(message: GatewayRecord): Promise<void> {
  const config = normalizeConfig(payloadOf(message).config);
  const store = useMcpManagerStore.getState();
  const { serverId, command, args } = config;
  store.upsert({
    id: serverId,
    displayName: serverId,
    command,
    args,
    status: "starting",
    installedAt: Date.now(),
    tools: [],
  });
  try {
    const result = await mcpStartServer(await withLocalApprovalChecked(config));
    const now = Date.now();
    store.upsert({
      id: result.serverId,
      displayName: result.serverId,
      command,
      args,
      status: "running",
      installedAt: now,
      lastStartedAt: now,
      tools: describeTools(result.catalog),
    });
    await send("mcp.server.catalog", { ...result });
    await sendStatus(serverId, "running");
  } catch (error) {
    await reportServerFailure(serverId, error);
  }
}

export async function handleMcpServerStop(message: GatewayRecord): Promise<void> {
  const serverId = asString(payloadOf(message).serverId);
  if (serverId === undefined) throw new Error("Missing serverId in mcp.server.stop payload");
  const store = useMcpManagerStore.getState();
  try {
    await mcpStopServer(serverId);
    store.setStatus(serverId, "stopped");
    await sendStatus(serverId, "stopped");
  } catch (error) {
    await reportServerFailure(serverId, error);
  }
}

export async function handleMcpToolExecute(message: GatewayRecord): Promise<void> {
  const payload = payloadOf(message);
  const serverId = asString(payload.serverId);
  const toolName = asString(payload.toolName);
  const callId =
    asString(payload.callId) ??
    asString(payload.requestId) ??
    asString(message.callId) ??
    asString(message.requestId);
  if (serverId === undefined || toolName === undefined || callId === undefined) return;
  const args = payload.args ?? {};
  let outcome: Record<string, unknown>;
  try {
    outcome = { success: true, result: await mcpExecuteTool(serverId, toolName, args) };
  } catch (error) {
    outcome = { success: false, error: errorMessage(error) };
  }
  // Its members sit beside the type, not under `data`.
  await wsSend(JSON.stringify({ type: "mcp.tool.result", callId, requestId: callId, ...outcome }));
}

const REQUEST_HANDLERS: Record<string, (message: GatewayRecord) => Promise<void>> = {
  "mcp.server.start": handleMcpServerStart,
  "mcp.server.stop": handleMcpServerStop,
  "mcp.tool.execute": handleMcpToolExecute,
};

export function handleMcpRequest({ type, frame }: RoutedMessage): Promise<void> | undefined {
  return REQUEST_HANDLERS[type]?.(frame);
}

// ---- The gateway's answers about installed and marketplace servers ----

function installedStatus(record: GatewayRecord): McpServerStatus {
  if (record.status === "running" || record.status === "active") return "running";
  if (record.status === "error" || record.status === "failed") return "failed";
  if (record.enabled === false) return "stopped";
  if (record.installed === true) return "installed";
  return "configured";
}

function normalizeInstalledServer(value: unknown): McpServerEntry | null {
  if (!isObject(value)) return null;
  const id = asString(value.id) ?? asString(value.serverId);
  if (id === undefined) return null;
  const config = isObject(value.config) ? value.config : {};
  const ownArgs = stringList(value.args);
  const failure = asString(value.error) ?? asString(config.lastError);
  const catalogTools = isObject(value.catalog) ? value.catalog.tools : undefined;
  const tools = Array.isArray(catalogTools)
    ? catalogTools
    : Array.isArray(config.tools)
      ? config.tools
      : [];
  return {
    id,
    displayName: asString(value.name) ?? asString(value.displayName) ?? id,
    command: asString(value.command) ?? asString(config.command) ?? "",
    args: ownArgs.length > 0 ? ownArgs : stringList(config.args),
    status: installedStatus(value),
    installedAt: Date.now(),
    ...(failure !== undefined ? { lastFailureReason: failure } : {}),
    tools: describeToolList(tools),
  };
}

function normalizeAvailableServer(value: unknown): McpAvailableServerEntry | null {
  if (!isObject(value)) return null;
  const id = asString(value.id) ?? asString(value.name);
  if (id === undefined) return null;
  const description = asString(value.description);
  const command = asString(value.command);
  const catalogTools = isObject(value.catalog) ? value.catalog.tools : undefined;
  const toolCount =
    typeof value.toolCount === "number"
      ? value.toolCount
      : Array.isArray(catalogTools)
        ? catalogTools.length
        : undefined;
  return {
    id,
    displayName: asString(value.displayName) ?? asString(value.name) ?? id,
    ...(description !== undefined ? { description } : {}),
    ...(command !== undefined ? { command } : {}),
    args: stringList(value.args),
    ...(toolCount !== undefined ? { toolCount } : {}),
  };
}

function present<T>(value: T | null): value is T {
  return value !== null;
}

function hydrateInBackground(): void {
  // Ignored: the panel's own refresh shows a failure in the MCP manager store.
  requestMcpHydration().catch(() => undefined);
}

function applySettingsResponse(payload: GatewayRecord): boolean {
  const store = useMcpManagerStore.getState();
  const serverId = asString(payload.serverId);
  switch (payload.type) {
    case "installed_mcp_servers":
      if (!Array.isArray(payload.servers)) return false;
      store.setInstalled(payload.servers.map(normalizeInstalledServer).filter(present));
      store.setError(null);
      return true;
    case "available_mcp_servers":
      if (!Array.isArray(payload.servers)) return false;
      store.setAvailable(payload.servers.map(normalizeAvailableServer).filter(present));
      store.setError(null);
      return true;
    case "mcp_server_installed": {
      const server = normalizeInstalledServer(payload.server);
      if (server !== null) {
        store.upsert({ ...server, status: "starting" });
        store.setBusy(server.id, false);
      }
      hydrateInBackground();
      return true;
    }
    case "mcp_server_toggled":
      if (serverId !== undefined) {
        store.setStatus(serverId, payload.enabled === true ? "starting" : "stopped");
        store.setBusy(serverId, false);
      }
      hydrateInBackground();
      return true;
    case "mcp_server_uninstalled":
      if (serverId !== undefined) {
        store.remove(serverId);
        store.setBusy(serverId, false);
      }
      hydrateInBackground();
      return true;
    default:
      return false;
  }
}

/** Takes the gateway's MCP management messages; true when the message is consumed. */
export function applyMcpGatewayMessage(message: GatewayRecord): boolean {
  const store = useMcpManagerStore.getState();
  const payload = payloadOf(message);
  const serverId = asString(payload.serverId);
  switch (message.type) {
    case "user_settings_error":
      store.setError(asString(message.error) ?? "MCP request failed");
      return false;
    case "mcp.custom.added":
      if (serverId === undefined) return false;
      store.setStatus(serverId, "starting");
      store.setBusy(serverId, false);
      hydrateInBackground();
      return true;
    case "mcp.server.status_update": {
      if (serverId === undefined) return false;
      const status =
        payload.status === "running"
          ? "running"
          : payload.status === "error"
            ? "failed"
            : "stopped";
      store.setStatus(serverId, status, asString(payload.error));
      store.setBusy(serverId, false);
      return true;
    }
    case "mcp.server.catalog_updated":
      hydrateInBackground();
      return true;
    case "user_settings_response":
      return applySettingsResponse(payload);
    default:
      return false;
  }
}

// ---- The manager panel's requests ----

/** Asks the gateway for the installed and the marketplace servers. */
export async function requestMcpHydration(): Promise<void> {
  const now = Date.now();
  await Promise.all([
    send("mcp_discovery.get_installed", {}, `desktop-mcp-installed-${now}`),
    send("mcp_discovery.get_available", {}, `desktop-mcp-available-${now}`),
  ]);
}

/**
 * Runs one of the panel's requests about a server: the server is busy until the gateway's
 * answer, and the store's old error is cleared. A request that cannot be sent frees the server
 * again and leaves its reason in the store, since no answer will ever come for it.
 */
async function requestForServer(serverId: string, request: () => Promise<void>): Promise<void> {
  const store = useMcpManagerStore.getState();
  store.setBusy(serverId, true);
  store.setError(null);
  try {
    await request();
  } catch (error) {
    store.setBusy(serverId, false);
    store.setError(errorMessage(error));
  }
}

export function installMcpServer(serverId: string): Promise<void> {
  return requestForServer(serverId, () =>
    send("mcp_discovery.install", { serverId }, `desktop-mcp-install-${serverId}-${Date.now()}`),
  );
}

export function toggleMcpServer(serverId: string, enabled: boolean): Promise<void> {
  return requestForServer(serverId, () =>
    send(
      "mcp_discovery.toggle_server",
      { serverId, enabled },
      `desktop-mcp-toggle-${serverId}-${Date.now()}`,
    ),
  );
}

export function uninstallMcpServer(serverId: string): Promise<void> {
  return requestForServer(serverId, () =>
    send(
      "mcp_discovery.uninstall",
      { serverId },
      `desktop-mcp-uninstall-${serverId}-${Date.now()}`,
    ),
  );
}

/**
 * Adds a server the user configured in this app. Its approval is recorded first, so that the
 * gateway's later start of exactly this configuration is honoured as locally approved.
 */
export function addCustomMcpServer(config: McpServerConfig): Promise<void> {
  return requestForServer(config.serverId, async () => {
    if (config.localApprovalGranted) await recordLocalApproval(config);
    await send(
      "mcp.custom.add",
      { serverId: config.serverId, config },
      `desktop-mcp-custom-${config.serverId}-${Date.now()}`,
    );
  });
}
