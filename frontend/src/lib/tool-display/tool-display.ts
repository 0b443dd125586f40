// The status-aware title and details of a tool call ("Reading main.ts" while it runs, "Read
// main.ts" once done). The fixed texts are catalogue descriptors resolved at every call, so a
// change of language shows at the next call; names, paths and commands stay as given.
import { msg } from "@lingui/core/macro";
import type { MessageDescriptor } from "@lingui/core";
import { firstTextArg } from "@quorvantel/shared";
import { translate } from "../../i18n/translate";
import { isObject } from "../json";
import {
  basename,
  COMMAND_KEYS,
  COMMAND_TOOLS,
  FOLDER_KEYS,
  PATH_KEYS,
  QUERY_KEYS,
  summarizeCommand,
  type ToolArgs,
} from "./tool-humanize";

export type ToolRunStatus =
  "running" | "completed" | "failed" | "pending" | "approved" | "executing" | "rejected";

export interface ToolDisplay {
  title: string;
  detail?: string;
  target?: string;
  rawLabel?: string;
  rawValue?: string;
}

/** The argument record of a JSON text, or undefined for anything that is not an object. */
export function parseToolArgsPreview(text?: string | null): Record<string, unknown> | undefined {
  if (text === undefined || text === null || text === "") return undefined;
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : undefined;
  } catch {
    // Not JSON: shown as text.
    return undefined;
  }
}

/** JSON with two-space indentation, or the value's plain text form when it has no JSON. */
function plainText(value: unknown): string {
  try {
    const json = JSON.stringify(value, null, 2) as string | undefined;
    if (json !== undefined) return json;
  } catch {
    // A circular structure: its plain form follows.
  }
  return Object.prototype.toString.call(value);
}

/** A value as readable text: text as it is, anything else as indented JSON; cut at `max`. */
export function prettyToolPayload(value: unknown, max = 1200): string | undefined {
  if (value === undefined || value === null) return undefined;
  const text = typeof value === "string" ? value : plainText(value);
  return text.length > max ? `${text.slice(0, Math.max(0, max - 3))}...` : text;
}

const t = translate;

/** A title while the call runs (or waits), and once it has completed. */
interface Forms {
  running: MessageDescriptor;
  done: MessageDescriptor;
}

function titleOf(
  forms: Forms,
  status: ToolRunStatus | undefined,
  values?: Record<string, unknown>,
) {
  return t(status === "completed" ? forms.done : forms.running, values);
}

const PARAMETERS = msg`Parameters`;
const A_FILE = msg`a file`;
const CURRENT_FOLDER = msg`the current folder`;
const FILE_DETAIL = msg({ message: "File: {path}" });
const FOLDER_DETAIL = msg({ message: "Folder: {folder}" });

type FileKind = "read" | "create" | "edit" | "delete";
type FolderKind = "create" | "delete";

/** The table's entry for a tool, when the tool is one of its own keys. */
function entryOf<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

const FILE_FORMS: Readonly<Record<FileKind, Forms>> = {
  read: { running: msg({ message: "Reading {name}" }), done: msg({ message: "Read {name}" }) },
  create: {
    running: msg({ message: "Creating {name}" }),
    done: msg({ message: "Created {name}" }),
  },
  edit: { running: msg({ message: "Editing {name}" }), done: msg({ message: "Updated {name}" }) },
  delete: {
    running: msg({ message: "Deleting {name}" }),
    done: msg({ message: "Deleted {name}" }),
  },
};
const FOLDER_FORMS: Readonly<Record<FolderKind, Forms>> = {
  create: {
    running: msg({ message: "Creating folder {name}" }),
    done: msg({ message: "Created folder {name}" }),
  },
  delete: {
    running: msg({ message: "Deleting folder {name}" }),
    done: msg({ message: "Deleted folder {name}" }),
  },
};
const BARE_FOLDER_FORMS: Readonly<Record<FolderKind, Forms>> = {
  create: { running: msg`Creating folder`, done: msg`Created folder` },
  delete: { running: msg`Deleting folder`, done: msg`Deleted folder` },
};
const SCAN_FORMS: Forms = {
  running: msg({ message: "Scanning {name}" }),
  done: msg({ message: "Scanned {name}" }),
};
const SEARCH_FORMS: Forms = {
  running: msg`Searching project files`,
  done: msg`Searched project files`,
};

const FILE_TOOLS: Readonly<Record<string, FileKind>> = {
  read_file: "read",
  get_file_info: "read",
  file_exists: "read",
  create_file: "create",
  write_file: "edit",
  update_file: "edit",
  insert_at_line: "edit",
  search_replace: "edit",
  delete_file: "delete",
};
const FOLDER_TOOLS: Readonly<Record<string, FolderKind>> = {
  create_directory: "create",
  delete_directory: "delete",
};

/** What a shell command is for, tested in order on its lower-cased text. */
const TERMINAL_INTENTS: readonly [(command: string) => boolean, Forms][] = [
  [runsTests, { running: msg`Running tests`, done: msg`Tests completed` }],
  [
    (command) => /\b(?:typecheck|tsc)\b/.test(command),
    { running: msg`Checking TypeScript`, done: msg`TypeScript checked` },
  ],
  [
    (command) => /\b(?:eslint|lint)\b/.test(command),
    { running: msg`Checking lint rules`, done: msg`Lint rules checked` },
  ],
  [
    (command) => /\b(?:rg|grep|find|ls|sed|awk|cat|head|tail|wc)\b/.test(command),
    { running: msg`Inspecting project files`, done: msg`Project files inspected` },
  ],
  [
    (command) => /^\s*(?:printf|echo|pwd)\b/.test(command),
    { running: msg`Checking terminal output`, done: msg`Terminal output checked` },
  ],
  [
    (command) => /\bgit\s+status\b/.test(command),
    { running: msg`Checking git status`, done: msg`Git status checked` },
  ],
  [
    (command) => /\bgit\s+diff\b/.test(command),
    { running: msg`Reviewing local changes`, done: msg`Local changes reviewed` },
  ],
];
const PLAIN_COMMAND: Forms = {
  running: msg`Running a terminal command`,
  done: msg`Terminal command completed`,
};

/** A package manager, and after it a test runner (two searches: no backtracking over the text). */
function runsTests(command: string): boolean {
  const manager = /\b(?:pnpm|npm|yarn|bun)\b/.exec(command);
  if (manager === null) return false;
  return /\b(?:test|vitest|jest|playwright)\b/.test(
    command.slice(manager.index + manager[0].length),
  );
}

function terminalDisplay(args: ToolArgs, status: ToolRunStatus | undefined): ToolDisplay {
  const command = firstTextArg(args, COMMAND_KEYS);
  if (command === undefined) {
    return {
      title: titleOf(PLAIN_COMMAND, status),
      detail: t(msg`Command details are not available yet.`),
    };
  }
  const lowered = command.toLowerCase();
  const forms = TERMINAL_INTENTS.find(([holds]) => holds(lowered))?.[1] ?? PLAIN_COMMAND;
  return {
    title: titleOf(forms, status),
    detail: summarizeCommand(command),
    rawLabel: t(msg`Command`),
    rawValue: command,
  };
}

function fileDisplay(
  kind: FileKind,
  args: ToolArgs,
  status: ToolRunStatus | undefined,
): ToolDisplay {
  const path = firstTextArg(args, PATH_KEYS);
  const name = path === undefined ? t(A_FILE) : basename(path);
  const title = titleOf(FILE_FORMS[kind], status, { name });
  if (path === undefined) {
    return kind === "read"
      ? { title, detail: t(msg`File details are not available yet.`) }
      : { title };
  }
  return { title, detail: t(FILE_DETAIL, { path }), target: path };
}

function folderDisplay(
  kind: FolderKind,
  args: ToolArgs,
  status: ToolRunStatus | undefined,
): ToolDisplay {
  const path = firstTextArg(args, PATH_KEYS);
  if (path === undefined) return { title: titleOf(BARE_FOLDER_FORMS[kind], status) };
  return {
    title: titleOf(FOLDER_FORMS[kind], status, { name: basename(path) }),
    detail: t(FOLDER_DETAIL, { folder: path }),
    target: path,
  };
}

function scanDisplay(args: ToolArgs, status: ToolRunStatus | undefined): ToolDisplay {
  const folder = firstTextArg(args, FOLDER_KEYS);
  const current = folder === undefined || folder === "." || folder === "./";
  const label = current ? t(CURRENT_FOLDER) : folder;
  const name = current ? label : basename(label);
  return {
    title: titleOf(SCAN_FORMS, status, { name }),
    detail: t(FOLDER_DETAIL, { folder: label }),
    target: label,
  };
}

function searchDisplay(args: ToolArgs, status: ToolRunStatus | undefined): ToolDisplay {
  const query = firstTextArg(args, QUERY_KEYS);
  const display: ToolDisplay = { title: titleOf(SEARCH_FORMS, status) };
  if (query !== undefined) display.detail = `Query: ${query}`;
  return withParameters(display, args);
}

function withParameters(display: ToolDisplay, args: ToolArgs | undefined): ToolDisplay {
  if (args === undefined || Object.keys(args).length === 0) return display;
  const rawValue = prettyToolPayload(args);
  return rawValue === undefined ? display : { ...display, rawLabel: t(PARAMETERS), rawValue };
}

/** How a tool call reads at its status, in the language active at the call. */
export function toolDisplay(
  toolName: string,
  args?: ToolArgs,
  status?: ToolRunStatus,
  errorMessage?: string,
): ToolDisplay {
  if (status === "failed") {
    const display: ToolDisplay = {
      title: t(msg({ message: "Tool failed: {toolName}" }), { toolName }),
      detail:
        errorMessage !== undefined && errorMessage !== ""
          ? errorMessage
          : t(msg`The tool returned an error.`),
    };
    return withParameters(display, args);
  }
  const given = args ?? {};
  const fileKind = entryOf(FILE_TOOLS, toolName);
  if (fileKind !== undefined) return fileDisplay(fileKind, given, status);
  const folderKind = entryOf(FOLDER_TOOLS, toolName);
  if (folderKind !== undefined) return folderDisplay(folderKind, given, status);
  if (toolName === "list_files") return scanDisplay(given, status);
  if (toolName === "search_in_files") return searchDisplay(given, status);
  if (COMMAND_TOOLS.includes(toolName)) return terminalDisplay(given, status);
  return withParameters({ title: toolName.replace(/_/g, " ") }, args);
}
