// The technical details of a single approval: the raw arguments that matter for its kind of
// tool, each in a small titled box. Arguments are the agent's own text, shown as plain text.
import { msg } from "@lingui/core/macro";
import { useLingui } from "@lingui/react/macro";
import { firstTextArg } from "@quorvantel/shared";
import { translate as t } from "../../i18n/translate";
import type { ApprovalRiskTexts } from "../../lib/approvals/approval-risk";
import { COMMAND_KEYS, COMMAND_TOOLS } from "../../lib/tool-display/tool-humanize";

type Args = Readonly<Record<string, unknown>>;

const PREVIEW_LINES = 10;

interface Entry {
  title: string;
  value: string;
}

/** What the details show: a warning and the fields present; null shows nothing at all. */
interface Details {
  warning?: string;
  entries: Entry[];
}

/** The first lines of a file's new content, and a count of the lines left out. */
export function contentPreview(content: string): string {
  const lines = content.split("\n");
  if (lines.length <= PREVIEW_LINES) return content;
  const more = lines.length - PREVIEW_LINES;
  return [...lines.slice(0, PREVIEW_LINES), `… [${String(more)} more lines]`].join("\n");
}

function fields(...pairs: [string, string | undefined][]): Entry[] {
  return pairs.flatMap(([title, value]) => (value === undefined ? [] : [{ title, value }]));
}

function joined(parts: (string | undefined)[], separator: string): string | undefined {
  const present = parts.filter((part): part is string => part !== undefined && part !== "");
  return present.length === 0 ? undefined : present.join(separator);
}

function textsOf(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];
}

function finiteNumber(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

function gitDetails(args: Args): Details {
  const text = (key: string) => firstTextArg(args, [key]);
  const forced = args.forceWithLease === true || args.force_with_lease === true;
  return {
    ...(forced
      ? {
          warning: t(
            msg`Force-with-lease push can rewrite remote history. Review branch and remote before approving.`,
          ),
        }
      : {}),
    entries: fields(
      [t(msg`Files`), joined(textsOf(args.files), ", ")],
      [t(msg`Commit message`), text("message")],
      [t(msg`Remote / branch`), joined([text("remote"), text("branch")], " / ")],
    ),
  };
}

function fileDetails(args: Args): Details | null {
  const path = firstTextArg(args, ["path"]);
  const content = typeof args.content === "string" ? args.content : undefined;
  if (path === undefined && content === undefined) return null;
  return {
    entries: fields(
      [t(msg`Path`), path],
      [t(msg`Content preview`), content === undefined ? undefined : contentPreview(content)],
    ),
  };
}

function commandDetails(args: Args): Details | null {
  const command = firstTextArg(args, COMMAND_KEYS);
  const folder = firstTextArg(args, ["cwd", "workingDir", "working_dir"]);
  if (command === undefined && folder === undefined) return null;
  const timeout = finiteNumber(args.timeout) ?? finiteNumber(args.timeoutMs);
  return {
    entries: fields(
      [t(msg`Command`), command],
      [t(msg`Working directory`), folder],
      [t(msg`Timeout`), timeout === undefined ? undefined : `${String(timeout)}ms`],
    ),
  };
}

function otherDetails(args: Args): Details {
  return {
    entries: fields(
      [t(msg`Path`), firstTextArg(args, ["path"])],
      [t(msg`Source`), firstTextArg(args, ["sourcePath", "source_path"])],
      [t(msg`Destination`), firstTextArg(args, ["destinationPath", "destination_path"])],
    ),
  };
}

function detailsOf(toolName: string, args: Args): Details | null {
  if (toolName.startsWith("git_")) return gitDetails(args);
  if (toolName === "create_file" || toolName === "update_file") return fileDetails(args);
  if (COMMAND_TOOLS.includes(toolName)) return commandDetails(args);
  return otherDetails(args);
}

export function TechnicalContext({
  toolName,
  args,
  risk,
}: {
  toolName: string;
  args: Args | undefined;
  risk: ApprovalRiskTexts;
}) {
  const { t } = useLingui();
  const riskLabel = risk.label;
  const riskLine = (
    <p className={`qv-approval__risk-line qv-tone--${risk.tone}`}>{t`Risk: ${riskLabel}`}</p>
  );
  const details =
    args === undefined || Object.keys(args).length === 0
      ? { entries: [] }
      : detailsOf(toolName, args);
  if (details === null) return null;
  return (
    <div className="qv-approval__technical">
      {riskLine}
      {details.warning !== undefined && <p className="qv-approval__warning">{details.warning}</p>}
      {details.entries.map((entry) => (
        <div key={entry.title} className="qv-approval__field">
          <div className="qv-approval__field-title">{entry.title}</div>
          <pre className="qv-approval__field-value">{entry.value}</pre>
        </div>
      ))}
    </div>
  );
}
