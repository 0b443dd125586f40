// The agent's tool vocabulary as the desktop knows it: every tool name the service may ask for,
// its aliases, and the permission scope the approval policy decides by.

export type ToolPermissionScope =
  | "read"
  | "write"
  | "execute"
  | "browser"
  | "mcp"
  | "subtasks"
  | "mode"
  | "question"
  | "todo"
  | "safe";

export type ToolModePermission = "read" | "write" | "terminal" | "git" | "search" | "web";

export interface ToolCatalogEntry {
  name: string;
  aliases?: readonly string[];
  autoApproveCategory?: Exclude<ToolPermissionScope, "safe">;
  permissionScope?: ToolPermissionScope;
  modePermission?: ToolModePermission;
  planModeAllowed?: boolean;
  readOnlyHint?: boolean;
  promptVisible?: boolean;
}

/** One flag of a catalogue row: yes, no, or not stated. */
type Flag = "Y" | "N" | "-";

interface Row {
  names: readonly string[];
  aliases?: readonly string[];
  scope: Exclude<ToolPermissionScope, "safe">;
  mode?: ToolModePermission;
  /** Plan mode allowed, read-only, prompt-visible. */
  flags?: readonly [Flag, Flag, Flag];
}

const ROWS: readonly Row[] = [
  { names: ["read_file", "get_file_info"], scope: "read", mode: "read", flags: ["Y", "Y", "Y"] },
  {
    names: ["list_files"],
    aliases: ["list_dir", "list_directory"],
    scope: "read",
    mode: "read",
    flags: ["Y", "Y", "Y"],
  },
  { names: ["file_exists"], scope: "read", mode: "read", flags: ["Y", "Y", "-"] },
  {
    names: ["search_in_files"],
    aliases: ["search_files"],
    scope: "read",
    mode: "search",
    flags: ["N", "Y", "Y"],
  },
  {
    names: ["search_code", "find_references"],
    scope: "read",
    mode: "search",
    flags: ["N", "Y", "Y"],
  },
  {
    names: [
      "grep_search",
      "codebase_search",
      "file_search",
      "semantic_search",
      "get_diagnostics",
      "get_symbols",
      "get_references",
      "get_definition",
      "go_to_definition",
    ],
    scope: "read",
    mode: "search",
    flags: ["Y", "Y", "-"],
  },
  {
    names: ["create_file"],
    aliases: ["write_file"],
    scope: "write",
    mode: "write",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["update_file"],
    aliases: ["edit_file"],
    scope: "write",
    mode: "write",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["delete_file", "search_replace", "insert_at_line", "batch_edit_files"],
    scope: "write",
    mode: "write",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["create_directory", "delete_directory", "copy_file", "move_file"],
    scope: "write",
    mode: "write",
    flags: ["N", "N", "-"],
  },
  {
    names: ["execute_command"],
    aliases: ["run_command", "terminal_exec"],
    scope: "execute",
    mode: "terminal",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["run_terminal_command"],
    aliases: ["run_terminal"],
    scope: "execute",
    mode: "terminal",
    flags: ["N", "N", "Y"],
  },
  { names: ["git_status", "git_diff"], scope: "read", mode: "git", flags: ["Y", "Y", "Y"] },
  { names: ["git_log", "git_blame"], scope: "read", mode: "git", flags: ["Y", "Y", "-"] },
  {
    names: ["git_add"],
    aliases: ["git_stage"],
    scope: "write",
    mode: "git",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["git_commit", "git_pull", "git_push"],
    scope: "write",
    mode: "git",
    flags: ["N", "N", "Y"],
  },
  {
    names: ["search_web"],
    aliases: ["web_search"],
    scope: "browser",
    mode: "web",
    flags: ["Y", "Y", "Y"],
  },
  {
    names: ["read_url"],
    aliases: ["fetch_url"],
    scope: "browser",
    mode: "web",
    flags: ["Y", "Y", "Y"],
  },
  {
    names: ["docs_list_sources"],
    aliases: ["list_docs_sources"],
    scope: "browser",
    mode: "web",
    flags: ["Y", "Y", "Y"],
  },
  {
    names: ["docs_search"],
    aliases: ["official_docs_search", "search_docs"],
    scope: "browser",
    mode: "web",
    flags: ["Y", "Y", "Y"],
  },
  {
    names: ["docs_get_documentation"],
    aliases: ["get_docs", "get_documentation"],
    scope: "browser",
    mode: "web",
    flags: ["Y", "Y", "Y"],
  },
  {
    names: ["browser_open", "browser_type", "browser_close"],
    scope: "browser",
    mode: "web",
    flags: ["N", "N", "-"],
  },
  {
    names: ["browser_navigate", "browser_click"],
    scope: "browser",
    mode: "web",
    flags: ["N", "N", "Y"],
  },
  { names: ["browser_get_elements"], scope: "browser", mode: "web", flags: ["N", "Y", "-"] },
  {
    names: ["browser_screenshot", "web_screenshot"],
    scope: "browser",
    mode: "web",
    flags: ["N", "Y", "Y"],
  },
  { names: ["mcp_tool"], scope: "mcp" },
  { names: ["create_subtask", "update_plan"], scope: "subtasks" },
  { names: ["ask_user"], scope: "question" },
  { names: ["update_todo", "create_todo"], scope: "todo" },
];

/** The catalogue's order, which the capability views list in. */
const ORDER = [
  "read_file",
  "list_files",
  "get_file_info",
  "file_exists",
  "search_in_files",
  "search_code",
  "find_references",
  "grep_search",
  "codebase_search",
  "file_search",
  "semantic_search",
  "get_diagnostics",
  "get_symbols",
  "get_references",
  "get_definition",
  "go_to_definition",
  "create_file",
  "update_file",
  "delete_file",
  "create_directory",
  "delete_directory",
  "copy_file",
  "move_file",
  "search_replace",
  "insert_at_line",
  "batch_edit_files",
  "execute_command",
  "run_terminal_command",
  "git_status",
  "git_diff",
  "git_log",
  "git_blame",
  "git_add",
  "git_commit",
  "git_pull",
  "git_push",
  "search_web",
  "read_url",
  "docs_list_sources",
  "docs_search",
  "docs_get_documentation",
  "browser_open",
  "browser_navigate",
  "browser_click",
  "browser_type",
  "browser_get_elements",
  "browser_screenshot",
  "browser_close",
  "web_screenshot",
  "mcp_tool",
  "create_subtask",
  "update_plan",
  "ask_user",
  "update_todo",
  "create_todo",
] as const;

function flag(value: Flag | undefined): boolean | undefined {
  return value === undefined || value === "-" ? undefined : value === "Y";
}

function entryOf(name: string, row: Row): ToolCatalogEntry {
  const [planModeAllowed, readOnlyHint, promptVisible] = (row.flags ?? []).map(flag);
  const entry: ToolCatalogEntry = {
    name,
    ...(row.aliases === undefined ? {} : { aliases: row.aliases }),
    autoApproveCategory: row.scope,
    permissionScope: row.scope,
    ...(row.mode === undefined ? {} : { modePermission: row.mode }),
    ...(planModeAllowed === undefined ? {} : { planModeAllowed }),
    ...(readOnlyHint === undefined ? {} : { readOnlyHint }),
    ...(promptVisible === undefined ? {} : { promptVisible }),
  };
  return entry;
}

function buildCatalog(): readonly ToolCatalogEntry[] {
  const byName = new Map<string, ToolCatalogEntry>();
  for (const row of ROWS) for (const name of row.names) byName.set(name, entryOf(name, row));
  return ORDER.map((name) => {
    const entry = byName.get(name);
    if (entry === undefined) throw new Error(`tool catalogue has no row for ${name}`);
    return entry;
  });
}

export const TOOL_CATALOG: readonly ToolCatalogEntry[] = buildCatalog();

/** Alias -> canonical name, from the catalogue's aliases. */
export const TOOL_NAME_ALIASES: Readonly<Record<string, string>> = Object.fromEntries(
  TOOL_CATALOG.flatMap((entry) => (entry.aliases ?? []).map((alias) => [alias, entry.name])),
);

/** The canonical name of an alias; any other name unchanged. */
export function normalizeToolName(name: string): string {
  return Object.hasOwn(TOOL_NAME_ALIASES, name) ? (TOOL_NAME_ALIASES[name] ?? name) : name;
}

export function getToolCatalogEntry(name: string): ToolCatalogEntry | undefined {
  const canonical = normalizeToolName(name);
  return TOOL_CATALOG.find((entry) => entry.name === canonical);
}
