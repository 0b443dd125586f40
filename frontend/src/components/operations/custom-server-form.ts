// The MCP manager's custom-server form: its texts become a server configuration the user
// approved here, or the reason they cannot.
import type { McpServerConfig } from "../../lib/mcp-commands";
import { errorMessage } from "../../lib/failure-text";

export interface CustomServerFields {
  serverId: string;
  command: string;
  args: string;
  env: string;
}

export const CUSTOM_SERVER_DEFAULTS: CustomServerFields = {
  serverId: "",
  command: "npx",
  args: "[]",
  env: "{}",
};

export type CustomServerParse = { config: McpServerConfig } | { error: string };

function parseJson(text: string): { value: unknown } | { error: string } {
  try {
    return { value: JSON.parse(text) as unknown };
  } catch (error) {
    return { error: errorMessage(error) };
  }
}

function envText(value: unknown): string {
  if (typeof value === "string") return value;
  // Objects become JSON rather than "[object Object]"; null, numbers and booleans their text.
  return typeof value === "object" && value !== null ? JSON.stringify(value) : String(value);
}

export function parseCustomServer(fields: CustomServerFields): CustomServerParse {
  if (fields.serverId.trim() === "") return { error: "Server id is required." };
  if (fields.command.trim() === "") return { error: "Command is required." };
  const args = parseJson(fields.args);
  if ("error" in args) return args;
  if (!Array.isArray(args.value) || !args.value.every((item) => typeof item === "string")) {
    return { error: "Args must be a JSON string array." };
  }
  const env = parseJson(fields.env);
  if ("error" in env) return env;
  if (typeof env.value !== "object" || env.value === null || Array.isArray(env.value)) {
    return { error: "Env must be a JSON object." };
  }
  return {
    config: {
      serverId: fields.serverId,
      command: fields.command,
      args: args.value,
      env: Object.fromEntries(
        Object.entries(env.value).map(([name, value]) => [name, envText(value)]),
      ),
      source: "local",
      trusted: false,
      localApprovalGranted: true,
    },
  };
}
