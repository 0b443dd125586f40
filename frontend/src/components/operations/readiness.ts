// What the readiness panel groups: the chat surfaces the gateway negotiated for this client,
// those the account allows but this client did not negotiate, and those deferred.
import type { FeatureProjection } from "../../stores/capability-store";

export const CLIENT_CAPABILITIES = [
  "chat",
  "stream",
  "plan_mode",
  "tool_approval",
  "batch_approval",
  "terminal",
  "brainstorm",
  "tdd",
  "verification",
  "cascade",
  "checkpoint",
  "cloud_agent",
  "file_diff",
  "preview",
  "browser",
  "mcp",
] as const;

export const DEFERRED_CAPABILITIES = ["inline_edit"] as const;

export interface ReadinessGroups {
  active: string[];
  onPlanOnly: string[];
  deferred: string[];
}

export function readinessGroups(
  features: Pick<FeatureProjection, "client" | "role">,
): ReadinessGroups {
  const negotiated = (key: string) => features.client[key] === true;
  return {
    active: CLIENT_CAPABILITIES.filter(negotiated),
    onPlanOnly: CLIENT_CAPABILITIES.filter(
      (key) => !negotiated(key) && features.role[key] === true,
    ),
    deferred: DEFERRED_CAPABILITIES.filter((key) => !negotiated(key)),
  };
}

/** MCP runs when the client features carry `mcp` or `workspace_mcp`. */
export function mcpEnabled(features: Record<string, boolean>): boolean {
  return features.mcp === true || features.workspace_mcp === true;
}
