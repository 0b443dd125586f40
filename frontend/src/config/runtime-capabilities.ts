/** The runtime capabilities this desktop runtime offers, in the order the hello announces them. */
export const DESKTOP_RUNTIME_CAPABILITIES = [
  "workspace_files",
  "workspace_search",
  "workspace_terminal",
  "workspace_git",
  "workspace_preview",
  "workspace_browser",
  "workspace_mcp",
] as const;

export type DesktopRuntimeCapability = (typeof DESKTOP_RUNTIME_CAPABILITIES)[number];

const LABELS: Record<DesktopRuntimeCapability, string> = {
  workspace_files: "Files",
  workspace_search: "Search",
  workspace_terminal: "Commands",
  workspace_git: "Git",
  workspace_preview: "Preview",
  workspace_browser: "Browser",
  workspace_mcp: "MCP",
};

/** The label of a runtime capability; any other name is shown unchanged. */
export function runtimeCapabilityLabel(name: string): string {
  return Object.hasOwn(LABELS, name) ? LABELS[name as DesktopRuntimeCapability] : name;
}
