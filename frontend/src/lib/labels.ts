// Display labels the views share.

const CAPABILITY_LABELS: Readonly<Record<string, string>> = {
  chat: "Chat",
  stream: "Streaming",
  plan_mode: "Plan mode",
  tool_approval: "Tool approval",
  batch_approval: "Batch approval",
  cascade: "Cascade",
  checkpoint: "Checkpoints",
  cloud_agent: "Background agents",
  terminal: "Terminal",
  browser: "Browser",
  preview: "Preview",
  inline_edit: "Inline edit",
  mcp: "MCP",
  brainstorm: "Brainstorm",
  tdd: "TDD",
  verification: "Verification",
};

/** A capability key as people read it; an unknown key with its underscores as spaces. */
export function capabilityLabel(capability: string): string {
  return Object.hasOwn(CAPABILITY_LABELS, capability)
    ? (CAPABILITY_LABELS[capability] ?? capability)
    : capability.replace(/_/g, " ");
}
