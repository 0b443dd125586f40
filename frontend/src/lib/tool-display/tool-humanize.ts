// One plain description of an agent tool call, shared by every view that shows one: a verb and
// a subject ("Read" main.ts), and the short form of a shell command.
import { firstTextArg } from "@quorvantel/shared";

export type ToolArgs = Readonly<Record<string, unknown>>;

export interface HumanizedActivity {
  verb: string;
  subject: string | null;
}

export const PATH_KEYS = ["path", "file_path", "filePath"] as const;
export const FOLDER_KEYS = ["path", "cwd", "workingDir", "working_dir"] as const;
export const COMMAND_KEYS = ["command", "cmd", "script"] as const;
export const SOURCE_KEYS = ["sourcePath", "source_path"] as const;
export const DESTINATION_KEYS = ["destinationPath", "destination_path"] as const;
export const QUERY_KEYS = ["query", "pattern"] as const;
export const COMMAND_TOOLS: readonly string[] = [
  "execute_command",
  "run_command",
  "run_terminal_command",
];

/** The last non-empty piece of a path split at "/" or "\", the whole value when there is none. */
export function basename(path: string): string {
  const pieces = path.split(/[/\\]/).filter((piece) => piece !== "");
  return pieces.at(-1) ?? path;
}

/** The text itself when it fits in n characters, else its first n - 1 and "…". */
export function truncate(text: string, n: number): string {
  return text.length <= n ? text : `${text.slice(0, n - 1)}…`;
}

const LEADING_CD = /^\s*cd\s+\S+\s*&&\s*/;
const NOISE_STEP = /^\s*(?:pwd|echo|cd)\b/;

/** The step of a command line that says what it does: "cd /repo && pwd && npm test" is "npm test". */
export function summarizeCommand(command: string | null | undefined): string {
  if (command === null || command === undefined || command === "") return "terminal command";
  // Split at the bare "&&" and trim the parts: a pattern with blanks around "&&" would rescan
  // every long run of blanks once per position.
  const parts = command
    .replace(LEADING_CD, "")
    .split("&&")
    .map((part) => part.trim());
  const meaningful = parts.filter((part) => !NOISE_STEP.test(part));
  const chosen = meaningful.at(-1) ?? parts.at(-1) ?? "";
  return truncate(chosen.trim(), 50);
}

function textMembers(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];
}

function textArg(args: ToolArgs, key: string): string | undefined {
  return firstTextArg(args, [key]);
}

function pathBase(args: ToolArgs): string | null {
  const path = firstTextArg(args, PATH_KEYS);
  return path === undefined ? null : basename(path);
}

function fromTo(args: ToolArgs): string | null {
  const source = firstTextArg(args, SOURCE_KEYS);
  const destination = firstTextArg(args, DESTINATION_KEYS);
  if (source === undefined || destination === undefined) return null;
  return `${basename(source)} → ${basename(destination)}`;
}

function pushTarget(args: ToolArgs): string {
  const remote = textArg(args, "remote");
  const branch = textArg(args, "branch");
  if (remote !== undefined && branch !== undefined) return `${remote}/${branch}`;
  return remote ?? branch ?? "to remote";
}

type Humanizer = (args: ToolArgs) => HumanizedActivity;

const withPath =
  (verb: string): Humanizer =>
  (args) => ({ verb, subject: pathBase(args) });

const runCommand: Humanizer = (args) => ({
  verb: "Run",
  subject: summarizeCommand(firstTextArg(args, COMMAND_KEYS)),
});

const HUMANIZERS: Readonly<Record<string, Humanizer>> = {
  read_file: withPath("Read"),
  get_file_info: withPath("Read"),
  file_exists: withPath("Read"),
  list_files: (args) => ({ verb: "Scan", subject: textArg(args, "path") ?? "workspace" }),
  search_in_files: (args) => {
    const query = firstTextArg(args, QUERY_KEYS);
    return { verb: "Search", subject: query === undefined ? null : `"${truncate(query, 30)}"` };
  },
  git_status: () => ({ verb: "Check git", subject: null }),
  git_diff: () => ({ verb: "Review changes", subject: null }),
  create_file: withPath("Create"),
  update_file: withPath("Edit"),
  insert_at_line: withPath("Edit"),
  search_replace: withPath("Replace in"),
  delete_file: withPath("Delete"),
  copy_file: (args) => ({ verb: "Copy", subject: fromTo(args) }),
  move_file: (args) => ({ verb: "Move", subject: fromTo(args) }),
  create_directory: withPath("New folder"),
  delete_directory: withPath("Delete folder"),
  git_add: (args) => {
    const files = textMembers(args.files);
    return { verb: "Stage", subject: files.length === 0 ? null : truncate(files.join(", "), 40) };
  },
  git_commit: (args) => {
    const message = textArg(args, "message");
    return { verb: "Commit", subject: message === undefined ? null : truncate(message, 40) };
  },
  git_pull: (args) => ({ verb: "Pull", subject: textArg(args, "branch") ?? "current branch" }),
  git_push: (args) => ({ verb: "Push", subject: pushTarget(args) }),
  ...Object.fromEntries(COMMAND_TOOLS.map((tool) => [tool, runCommand])),
};

/** Verb and subject of a tool call; a tool outside the table is its own verb. */
export function humanizeToolActivity(toolName: string, args: ToolArgs = {}): HumanizedActivity {
  const humanize = Object.hasOwn(HUMANIZERS, toolName) ? HUMANIZERS[toolName] : undefined;
  if (humanize === undefined) return { verb: toolName, subject: null };
  try {
    return humanize(args);
  } catch {
    // Arguments of an unexpected shape: the tool's own name.
    return { verb: toolName, subject: null };
  }
}

/** "Verb subject", or the verb alone. */
export function humanizedText({ verb, subject }: HumanizedActivity): string {
  return subject === null || subject === "" ? verb : `${verb} ${subject}`;
}
