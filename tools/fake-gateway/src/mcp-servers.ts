// The gateway's MCP server book for one account: the installed servers and the marketplace,
// installs, toggles, uninstalls and servers the user adds, each answered as the gateway does,
// and the start and stop requests it then sends the desktop. The desktop's status reports are
// recorded and echoed back as status updates.
import type { GatewayFrame } from "@quorvantel/shared";
import type { OutgoingFrame } from "./frames.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

/** A marketplace entry as the gateway lists it. */
export interface McpListing {
  id: string;
  name: string;
  description?: string;
  command: string;
  args: string[];
  toolCount?: number;
}

type ServerStatus = "configured" | "running" | "stopped" | "error";

interface InstalledServer {
  id: string;
  name: string;
  command: string;
  args: string[];
  env: Record<string, string>;
  source: "catalog" | "local";
  enabled: boolean;
  status: ServerStatus;
  error?: string;
  tools: unknown[];
}

const REQUESTS = [
  "mcp_discovery.get_installed",
  "mcp_discovery.get_available",
  "mcp_discovery.install",
  "mcp_discovery.toggle_server",
  "mcp_discovery.uninstall",
  "mcp.custom.add",
  "mcp.server.status",
  "mcp.server.catalog",
] as const;

type McpRequestType = (typeof REQUESTS)[number];

function settings(inner: JsonObject): GatewayFrame {
  return { type: "user_settings_response", data: inner };
}

function text(data: JsonObject, key: string): string {
  const value = data[key];
  return typeof value === "string" ? value : "";
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item) => typeof item === "string") : [];
}

function textRecord(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter(
      (entry): entry is [string, string] => typeof entry[1] === "string",
    ),
  );
}

class McpRequestError extends Error {}

export class McpServerBook {
  readonly installed: InstalledServer[] = [];
  readonly available: McpListing[];

  constructor(available: McpListing[] = []) {
    this.available = available.map((listing) => ({ ...listing }));
  }

  #find(id: string): InstalledServer {
    const server = this.installed.find((entry) => entry.id === id);
    if (server === undefined) throw new McpRequestError(`MCP server ${id} is not installed`);
    return server;
  }

  #listed(server: InstalledServer): JsonObject {
    return {
      id: server.id,
      name: server.name,
      command: server.command,
      args: server.args,
      enabled: server.enabled,
      installed: true,
      status: server.status,
      ...(server.error === undefined ? {} : { error: server.error }),
      catalog: { tools: server.tools },
    };
  }

  /** The request the gateway sends the desktop to start a server it holds. */
  #start(server: InstalledServer, localApprovalGranted: boolean): GatewayFrame {
    return {
      type: "mcp.server.start",
      data: {
        config: {
          serverId: server.id,
          command: server.command,
          args: server.args,
          env: server.env,
          source: server.source,
          trusted: server.source === "catalog",
          localApprovalGranted,
        },
      },
    };
  }

  /** The answers to one request; throws McpRequestError for one the gateway refuses. */
  answer(type: McpRequestType, data: JsonObject): OutgoingFrame[] {
    const serverId = text(data, "serverId");
    switch (type) {
      case "mcp_discovery.get_installed":
        return [
          settings({
            type: "installed_mcp_servers",
            servers: this.installed.map((server) => this.#listed(server)),
          }),
        ];
      case "mcp_discovery.get_available":
        return [settings({ type: "available_mcp_servers", servers: this.available })];
      case "mcp_discovery.install": {
        const at = this.available.findIndex((listing) => listing.id === serverId);
        const listing = this.available[at];
        if (listing === undefined) throw new McpRequestError(`Unknown MCP server ${serverId}`);
        this.available.splice(at, 1);
        const server: InstalledServer = {
          id: listing.id,
          name: listing.name,
          command: listing.command,
          args: listing.args,
          env: {},
          source: "catalog",
          enabled: true,
          status: "configured",
          tools: [],
        };
        this.installed.push(server);
        return [
          settings({ type: "mcp_server_installed", server: this.#listed(server) }),
          this.#start(server, false),
        ];
      }
      case "mcp_discovery.toggle_server": {
        const server = this.#find(serverId);
        server.enabled = data.enabled === true;
        const request: GatewayFrame = server.enabled
          ? this.#start(server, server.source === "local")
          : { type: "mcp.server.stop", data: { serverId } };
        return [
          settings({ type: "mcp_server_toggled", serverId, enabled: server.enabled }),
          request,
        ];
      }
      case "mcp_discovery.uninstall": {
        this.#find(serverId);
        this.installed.splice(
          this.installed.findIndex((entry) => entry.id === serverId),
          1,
        );
        return [settings({ type: "mcp_server_uninstalled", serverId })];
      }
      case "mcp.custom.add": {
        const config = isObject(data.config) ? data.config : {};
        if (serverId === "" || text(config, "command") === "") {
          throw new McpRequestError("serverId and command are required");
        }
        if (this.installed.some((entry) => entry.id === serverId)) {
          throw new McpRequestError(`MCP server ${serverId} already exists`);
        }
        const server: InstalledServer = {
          id: serverId,
          name: serverId,
          command: text(config, "command"),
          args: texts(config.args),
          env: textRecord(config.env),
          source: "local",
          enabled: true,
          status: "configured",
          tools: [],
        };
        this.installed.push(server);
        return [{ type: "mcp.custom.added", data: { serverId } }, this.#start(server, true)];
      }
      case "mcp.server.status": {
        const server = this.installed.find((entry) => entry.id === serverId);
        if (server === undefined) return [];
        const status = text(data, "status");
        server.status = status === "running" ? "running" : status === "error" ? "error" : "stopped";
        const error = text(data, "error");
        if (error === "") delete server.error;
        else server.error = error;
        return [
          {
            type: "mcp.server.status_update",
            data: { serverId, status, ...(error === "" ? {} : { error }) },
          },
        ];
      }
      case "mcp.server.catalog": {
        const server = this.installed.find((entry) => entry.id === serverId);
        const catalog = isObject(data.catalog) ? data.catalog : {};
        if (server !== undefined && Array.isArray(catalog.tools)) server.tools = catalog.tools;
        return [];
      }
    }
  }
}

/** Answers the MCP requests of the desktop on the socket they came on. */
export function installMcpServers(
  gateway: FakeGateway,
  available: McpListing[] = [],
): McpServerBook {
  const book = new McpServerBook(available);
  for (const type of REQUESTS) {
    gateway.script({
      match: { type },
      reply: (frame: GatewayFrame) => {
        try {
          return book.answer(type, isObject(frame.data) ? frame.data : {});
        } catch (error) {
          if (!(error instanceof McpRequestError)) throw error;
          return [{ type: "user_settings_error", error: error.message }];
        }
      },
    });
  }
  return book;
}
