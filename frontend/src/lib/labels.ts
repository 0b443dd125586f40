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

/** A known value's label; an unknown one as it is; nothing for an empty or missing value. */
function labelFrom(
  labels: Readonly<Record<string, string>>,
  value: string | null | undefined,
): string | undefined {
  if (value === undefined || value === null || value === "") return undefined;
  return Object.hasOwn(labels, value) ? labels[value] : value;
}

const SURFACE_LABELS: Readonly<Record<string, string>> = {
  chat: "Chat",
  agent: "Agent",
  plan: "Plan",
  cascade: "Cascade",
};

const ROUTE_LABELS: Readonly<Record<string, string>> = {
  FAST: "Fast",
  BUILD: "Build",
  FIX: "Fix",
  ARCHITECT: "Architect",
};

const WORKFLOW_PHASE_LABELS: Readonly<Record<string, string>> = {
  plan: "Plan",
  build: "Build",
  fix: "Fix",
  verify: "Verify",
  brainstorm: "Brainstorm",
  default: "Default",
};

export function surfaceLabel(value?: string | null): string | undefined {
  return labelFrom(SURFACE_LABELS, value);
}

export function routeLabel(value?: string | null): string | undefined {
  return labelFrom(ROUTE_LABELS, value);
}

export function workflowPhaseLabel(value?: string | null): string | undefined {
  return labelFrom(WORKFLOW_PHASE_LABELS, value);
}

/** "1 file", "2 files", "3 entries" (with the plural given). */
export function pluralize(count: number, singular: string, plural?: string): string {
  return `${count} ${count === 1 ? singular : (plural ?? `${singular}s`)}`;
}

/** The last part of a path written with "/" or "\" separators; trailing separators ignored. */
export function basename(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, "");
  return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
}
