// The MCP server configurations the user approved in this app. A gateway message that claims a
// local approval is honoured only for a configuration recorded here, so the service cannot
// grant itself the right to run a command on this machine.
//
// Kept in prefs.json by server id, as a SHA-256 of the id, command, arguments and environment:
// environment values may hold access tokens, which must not lie in a settings file.
import { isObject } from "./json";
import type { McpServerConfig } from "./mcp-commands";
import { openPrefs } from "./prefs-file";

const APPROVALS_KEY = "mcpLocalApprovals";

type ApprovedConfig = Pick<McpServerConfig, "serverId" | "command" | "args" | "env">;

async function fingerprint(config: ApprovedConfig): Promise<string> {
  const env = Object.keys(config.env)
    .sort()
    .map((name) => [name, config.env[name]]);
  const text = JSON.stringify([config.serverId, config.command, config.args, env]);
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function readApprovals(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter(
      (entry): entry is [string, string] => typeof entry[1] === "string",
    ),
  );
}

/** Records that the user approved this configuration; the id's earlier approval is replaced. */
export async function recordLocalApproval(config: ApprovedConfig): Promise<void> {
  const prefs = await openPrefs();
  const approvals = readApprovals(prefs.get(APPROVALS_KEY));
  approvals[config.serverId] = await fingerprint(config);
  prefs.set(APPROVALS_KEY, approvals);
  await prefs.save();
}

/** True only when exactly this configuration was approved here; false when unsure. */
export async function isLocallyApproved(config: ApprovedConfig): Promise<boolean> {
  try {
    const prefs = await openPrefs();
    const recorded = readApprovals(prefs.get(APPROVALS_KEY))[config.serverId];
    return recorded !== undefined && recorded === (await fingerprint(config));
  } catch {
    // An unreadable record asks for the approval again.
    return false;
  }
}
