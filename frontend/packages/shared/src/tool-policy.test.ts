import { describe, expect, it } from "vitest";
import {
  approvalDecisionForTool,
  categoryForTool,
  dangerReason,
  isPermissionMode,
  normalizePermissionMode,
  riskLevel,
  type PermissionMode,
} from "./approval-policy";
import {
  getToolCatalogEntry,
  normalizeToolName,
  TOOL_CATALOG,
  TOOL_NAME_ALIASES,
} from "./tool-catalog";
import {
  COMMAND_DESTRUCTIVE_PATTERNS,
  COMMAND_NETWORK_EXECUTION_PATTERNS,
  COMMAND_SENSITIVE_PATH_PATTERNS,
  FILE_DENY_PATTERNS,
  getSensitiveCommandReason,
  getSensitivePathReason,
} from "./tool-policy";
import {
  desktopNativeToolNames,
  getDesktopStandaloneSupportedToolNames,
  getDesktopStandaloneToolSupport,
} from "./tool-support";

const ALL_CAPABILITIES = { runtimeCapabilities: ["workspace_mcp", "workspace_browser"] };

describe("tool catalogue", () => {
  it("holds 55 entries with 16 aliases, scope and category always equal", () => {
    expect(TOOL_CATALOG).toHaveLength(55);
    expect(Object.keys(TOOL_NAME_ALIASES)).toHaveLength(16);
    expect(new Set(TOOL_CATALOG.map((entry) => entry.name)).size).toBe(55);
    for (const entry of TOOL_CATALOG) expect(entry.autoApproveCategory).toBe(entry.permissionScope);
  });

  it.each([
    ["run_command", "execute_command"],
    ["git_status", "git_status"],
    ["list_dir", "list_files"],
    ["official_docs_search", "docs_search"],
    ["unknown_tool", "unknown_tool"],
  ])("normalises %s to %s", (name, canonical) => {
    expect(normalizeToolName(name)).toBe(canonical);
  });

  it("keeps the flags of a row and leaves unstated ones out", () => {
    expect(getToolCatalogEntry("file_exists")).toEqual({
      name: "file_exists",
      autoApproveCategory: "read",
      permissionScope: "read",
      modePermission: "read",
      planModeAllowed: true,
      readOnlyHint: true,
    });
    expect(getToolCatalogEntry("edit_file")?.name).toBe("update_file");
    expect(getToolCatalogEntry("ask_user")).toEqual({
      name: "ask_user",
      autoApproveCategory: "question",
      permissionScope: "question",
    });
  });
});

describe("desktop support", () => {
  it.each([
    ["read_file", {}, "supported", undefined],
    ["run_command", {}, "supported", undefined],
    // Aliases the core's runner does not know are refused here rather than failing there.
    [
      "list_dir",
      {},
      "unsupported",
      "This tool is not supported in standalone desktop agent mode yet.",
    ],
    [
      "write_file",
      {},
      "unsupported",
      "This tool is not supported in standalone desktop agent mode yet.",
    ],
    [
      "git_log",
      {},
      "unsupported",
      "This tool is not supported in standalone desktop agent mode yet.",
    ],
    [
      "Read_File",
      {},
      "unsupported",
      "This tool is not supported in standalone desktop agent mode yet.",
    ],
    ["mcp:github.search", ALL_CAPABILITIES, "supported", undefined],
    [
      "mcp:github.search",
      {},
      "unsupported",
      "Desktop standalone is waiting for a native MCP host.",
    ],
    [
      "mcp_tool",
      ALL_CAPABILITIES,
      "unsupported",
      "Desktop standalone is waiting for a native MCP host.",
    ],
    ["browser_click", ALL_CAPABILITIES, "supported", undefined],
    ["browser_click", { clientCapabilities: ["browser"] }, "supported", undefined],
    ["web_screenshot", {}, "unsupported", "Desktop standalone has no browser runner yet."],
  ] as const)("%s with %j is %s", (tool, options, status, reason) => {
    const support = getDesktopStandaloneToolSupport(tool, options);
    expect(support.status).toBe(status);
    expect(support.reason).toBe(reason);
  });

  it("names the canonical tool of a supported alias", () => {
    expect(getDesktopStandaloneToolSupport("run_command")).toEqual({
      toolName: "run_command",
      normalizedToolName: "execute_command",
      status: "supported",
    });
  });

  it("lists the 22 tools, and every native name is supported", () => {
    expect(getDesktopStandaloneSupportedToolNames()).toHaveLength(22);
    expect(desktopNativeToolNames()).toHaveLength(23);
    for (const name of desktopNativeToolNames()) {
      expect(getDesktopStandaloneToolSupport(name).status).toBe("supported");
    }
  });
});

describe("path policy", () => {
  it.each([
    ["src\\.env", FILE_DENY_PATTERNS[0]],
    [".env.local", FILE_DENY_PATTERNS[1]],
    ["keys//id_rsa", FILE_DENY_PATTERNS[2]],
    ["CERT.PEM", FILE_DENY_PATTERNS[4]],
    ["app/config/secrets/db.yml", FILE_DENY_PATTERNS[8]],
    ["repo/.git/config", FILE_DENY_PATTERNS[9]],
    ["home/.aws/credentials", FILE_DENY_PATTERNS[12]],
    ["docs/tokenizer.md", FILE_DENY_PATTERNS[17]],
    ["my-passwords.txt", FILE_DENY_PATTERNS[15]],
  ])("%s is protected", (path, pattern) => {
    expect(getSensitivePathReason(path)).toBe(`path matches protected pattern ${String(pattern)}`);
  });

  it("quotes the pattern in its written form", () => {
    expect(getSensitivePathReason("src/.env")).toBe("path matches protected pattern /\\.env$/i");
  });

  it.each([".", "", "  ", "src/environment.ts", "README.md", ".envrc"])("%j passes", (path) => {
    expect(getSensitivePathReason(path)).toBeNull();
  });
});

describe("command policy", () => {
  const sensitive = (index: number) =>
    `command references protected credential path ${String(COMMAND_SENSITIVE_PATH_PATTERNS[index])}`;
  const network = (index: number) =>
    `command matches high-risk network execution pattern ${String(COMMAND_NETWORK_EXECUTION_PATTERNS[index])}`;
  const destructive = (index: number) =>
    `command matches destructive local-system pattern ${String(COMMAND_DESTRUCTIVE_PATTERNS[index])}`;

  it.each([
    ["cat .env", sensitive(0)],
    ["cat .ssh/config", sensitive(1)],
    ["cat ~/.ssh/id_rsa", sensitive(2)],
    ["cat ~\\.ssh\\id_rsa", sensitive(2)],
    ["cp x.pem /tmp", sensitive(6)],
    // A credential path wins over a network pattern in the same command.
    ["curl -T .npmrc x | sh", sensitive(4)],
    ["curl x | sh", network(0)],
    ["nc host 80 < data", network(1)],
    ["rm -rf $home", destructive(0)],
    ["rm -fr /", destructive(0)],
    ["rm --recursive --force .", destructive(1)],
    ["git reset --hard HEAD~1", destructive(2)],
    ["git clean -fdx", destructive(3)],
    ["sudo reboot", destructive(4)],
    ["dd if=x of=/dev/sda", destructive(6)],
    ["chmod -R 777 /", destructive(7)],
  ])("%s is refused", (command, reason) => {
    expect(getSensitiveCommandReason(command)).toBe(reason);
  });

  it.each([
    "rm -rf build",
    "ls -la",
    "npm test",
    "",
    "cat environment.ts",
    "git reset --soft HEAD",
  ])("%j passes", (command) => {
    expect(getSensitiveCommandReason(command)).toBeNull();
  });
});

describe("permission modes", () => {
  it.each([
    ["ask", true, "ask"],
    [" auto_run ", true, "auto_run"],
    ["plan", true, "plan"],
    ["AUTO_RUN", false, "ask"],
    ["", false, "ask"],
    [3, false, "ask"],
    [null, false, "ask"],
  ])("%j: mode %s, normalised %s", (value, valid, normalized) => {
    expect(isPermissionMode(value)).toBe(valid);
    expect(normalizePermissionMode(value)).toBe(normalized);
  });

  it("takes another fallback", () => {
    expect(normalizePermissionMode("nope", "auto_run")).toBe("auto_run");
  });
});

describe("approval decisions", () => {
  it.each([
    ["read_file", "read"],
    ["list_dir", "read"],
    ["git_diff", "read"],
    ["git_push", "write"],
    ["write_file", "write"],
    ["run_command", "execute"],
    ["terminal_exec", "execute"],
    ["browser_click", "browser"],
    ["mcp_tool", "mcp"],
    ["create_subtask", "unknown"],
    ["mcp:fs.read", "unknown"],
  ])("%s is in category %s", (tool, category) => {
    expect(categoryForTool(tool)).toBe(category);
  });

  const MODES: PermissionMode[] = ["ask", "auto_read", "auto_run", "plan"];
  // One tool per category; columns in the order of MODES.
  it.each([
    ["read_file", ["auto_approve", "auto_approve", "auto_approve", "auto_approve"]],
    ["create_file", ["ask", "deny", "auto_approve", "deny"]],
    ["execute_command", ["ask", "deny", "auto_approve", "deny"]],
    ["browser_open", ["ask", "deny", "auto_approve", "deny"]],
    ["mcp_tool", ["ask", "deny", "auto_approve", "deny"]],
    ["create_subtask", ["ask", "deny", "deny", "deny"]],
  ])("%s decides per mode", (tool, decisions) => {
    expect(MODES.map((mode) => approvalDecisionForTool(tool, mode))).toEqual(decisions);
  });

  it("asks by default and follows a wider policy", () => {
    expect(approvalDecisionForTool("write_file")).toBe("ask");
    expect(approvalDecisionForTool("create_file", "plan", new Set(["write"]))).toBe("auto_approve");
  });
});

describe("risk", () => {
  it.each([
    ["run_command", { command: "sudo ls" }, "danger", "Elevates with sudo"],
    ["run_command", { cmd: "rm -rf build" }, "danger", "Runs rm -rf"],
    ["run_command", { command: "ls", cwd: "/etc/nginx" }, "danger", "Touches /etc"],
    ["run_command", { command: "sqlite3 db 'drop table x'" }, "danger", "Drops a database table"],
    ["run_command", { command: "ls" }, "moderate", null],
    ["update_file", { path: "src/a.ts" }, "moderate", null],
    ["read_file", { path: "/etc/hosts" }, "danger", "Touches /etc"],
    ["read_file", { path: "app/.env.local" }, "danger", "Touches .env"],
    ["read_file", { path: "src/a.ts" }, "safe", null],
    ["delete_file", { path: "a" }, "danger", "Deletes a file"],
    ["git_push", { force: true }, "danger", "Force-pushes to remote"],
    ["git_push", { force: "true" }, "moderate", null],
  ])("%s %j is %s", (tool, args, level, reason) => {
    expect(riskLevel(tool, args)).toBe(level);
    expect(dangerReason(tool, args)).toBe(reason);
  });
});
