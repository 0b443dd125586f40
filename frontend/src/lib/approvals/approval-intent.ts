// The plain-language intent of a single approval: what the agent wants to do, why, and where.
// A shell command is called a look at the project only when every step of it merely reads.
import { msg } from "@lingui/core/macro";
import { firstTextArg } from "@quorvantel/shared";
import { translate as t } from "../../i18n/translate";
import {
  basename,
  COMMAND_KEYS,
  COMMAND_TOOLS,
  humanizedText,
  humanizeToolActivity,
  summarizeCommand,
} from "../tool-display/tool-humanize";
import type { SingleApproval } from "./approval-types";

export interface ApprovalIntent {
  title: string;
  detail: string;
  /** Where it happens: a folder, a file or a scope. */
  where: string;
}

const WORKING_FOLDER_KEYS = ["cwd", "workingDir", "working_dir"] as const;

const CHANGING_WORDS =
  /\b(?:rm|mv|cp|chmod|chown|touch|mkdir)\b|\bnpm\s+install\b|\bpnpm\s+add\b|\byarn\s+add\b|\bgit\s+push\b|\bgit\s+commit\b/;

// Steps are what lies between "|", ";", "&" and new lines. The patterns below look at each
// step's start in one pass over the command: the blanks opening a step are taken whole (a
// lookahead is never re-entered), so a command of any length is read once, never per step.
const STEP_START = String.raw`(?:^|[|;&\n])(?=(\s*))\1`;
const INSPECTION_WORD = "(?:find|grep|rg|sed|awk|wc|sort|head|tail|printf|cat|ls)";
const REST_OF_STEP = "[^|;&\\n]*";
/** A step that starts with anything but an inspection word (an empty step is none). */
const OTHER_STEP = new RegExp(`${STEP_START}(?!${INSPECTION_WORD}(?:\\s|[|;&]|$)|[|;&\\n]|$)`);
/** Flags that make an inspection word write: find -delete/-exec, sed -i, sort -o. */
const WRITING_STEP = new RegExp(
  `${STEP_START}(?:` +
    `find\\b${REST_OF_STEP}\\s-(?:delete|exec|execdir|ok|okdir|fprint|fprintf|fls)\\b` +
    `|sed\\b${REST_OF_STEP}\\s(?:-[a-z]*i|--in-place)` +
    `|sort\\b${REST_OF_STEP}\\s(?:-[a-z]*o|--output))`,
);
const SOME_STEP = /[^\s|;&]/;

/**
 * Whether a command only looks at the project: every step starts with an inspection word and
 * none writes, redirects output, substitutes another command or names a changing word.
 */
export function looksLikeInspection(command: string): boolean {
  const lowered = command.toLowerCase();
  if (lowered.includes(">") || lowered.includes("`") || lowered.includes("$(")) return false;
  return (
    SOME_STEP.test(lowered) &&
    !CHANGING_WORDS.test(lowered) &&
    !OTHER_STEP.test(lowered) &&
    !WRITING_STEP.test(lowered)
  );
}

const EDIT_TOOLS: readonly string[] = [
  "write_file",
  "update_file",
  "insert_at_line",
  "search_replace",
];
const CURRENT_WORKSPACE_FOLDER = msg`Folder: current workspace`;
const FOLDER = msg({ message: "Folder: {folder}" });
const FILE = msg({ message: "File: {path}" });
const A_FILE = msg`a file`;

function commandIntent(args: Record<string, unknown>): ApprovalIntent {
  const command = firstTextArg(args, COMMAND_KEYS);
  const folder = firstTextArg(args, WORKING_FOLDER_KEYS);
  const where = folder === undefined ? t(CURRENT_WORKSPACE_FOLDER) : t(FOLDER, { folder });
  if (command !== undefined && looksLikeInspection(command)) {
    return {
      title: t(msg`Check the project structure`),
      detail: t(
        msg`Quor wants to scan files and references so it can understand the app before editing.`,
      ),
      where,
    };
  }
  return {
    title: t(msg({ message: "Run: {command}" }), { command: summarizeCommand(command) }),
    detail: t(
      msg`Quor wants to run a terminal command. Commands can inspect files, generate output, or make changes depending on what they do.`,
    ),
    where,
  };
}

function fileName(path: string | undefined): string {
  return path === undefined ? t(A_FILE) : basename(path);
}

/** What a single approval will do, in plain language. */
export function approvalIntent(approval: SingleApproval): ApprovalIntent {
  const { toolName, summary } = approval;
  const args = approval.toolArgs ?? {};
  const path = firstTextArg(args, ["path"]);
  if (COMMAND_TOOLS.includes(toolName)) return commandIntent(args);
  switch (toolName) {
    case "read_file":
      return {
        title: t(msg({ message: "Read {name}" }), { name: fileName(path) }),
        detail: t(msg`Quor wants to open this file to understand the project.`),
        where: path === undefined ? t(msg`Scope: one file`) : t(FILE, { path }),
      };
    case "list_files":
      return {
        title: t(msg`Look through project files`),
        detail: t(msg`Quor wants to see what files exist before deciding what to change.`),
        where:
          path === undefined || path === "." || path === "./"
            ? t(CURRENT_WORKSPACE_FOLDER)
            : t(FOLDER, { folder: path }),
      };
    case "create_file":
      return {
        title: t(msg({ message: "Create {name}" }), { name: fileName(path) }),
        detail: t(msg`Quor wants to add a new file to the workspace.`),
        where: path === undefined ? t(msg`Scope: workspace`) : t(FILE, { path }),
      };
  }
  if (EDIT_TOOLS.includes(toolName)) {
    const target = path ?? summary;
    return {
      title: t(msg({ message: "Edit {name}" }), { name: basename(target) }),
      detail: t(msg`Quor wants to update an existing file.`),
      where: t(FILE, { path: target }),
    };
  }
  const title = humanizedText(humanizeToolActivity(toolName, args));
  if (toolName.startsWith("git_")) {
    return {
      title,
      detail: t(msg`Quor wants to perform a Git action for this workspace.`),
      where: t(msg`Scope: current repository`),
    };
  }
  return {
    title,
    detail: summary !== "" ? summary : t(msg`Quor wants permission to continue this step.`),
    where: t(msg`Scope: current workspace`),
  };
}
