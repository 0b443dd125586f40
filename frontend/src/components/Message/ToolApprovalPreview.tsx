// What a tool call will do, drawn from its preview: the lines a new file gets, a line diff of
// an edit, what a delete removes, the command to run. Long texts show their first lines and
// count the rest, so a large file keeps the card short.
import { plural } from "@lingui/core/macro";
import { useLingui } from "@lingui/react/macro";
import type { ReactNode } from "react";
import type { ToolApprovalPreview as Preview } from "../../lib/timeline-types";
import { lineCount } from "../../gateway/tools/tool-approval-preview";
import { LineDiffView } from "../LineDiffView/LineDiffView";
import { cappedLines, PREVIEW_CAPS } from "./card-rules";

function PathChip({ path }: { path: string }) {
  return <code className="qv-card-path">{path === "" ? "(empty)" : path}</code>;
}

function Heading({ children }: { children: ReactNode }) {
  return <p className="qv-tool-preview__heading">{children}</p>;
}

function ContentBox({
  text,
  cap,
  tone,
}: {
  text: string;
  cap: number;
  tone: "add" | "remove" | "plain";
}) {
  const { t } = useLingui();
  const { lines, more } = cappedLines(text, cap);
  return (
    <pre className={`qv-tool-preview__box qv-tool-preview__box--${tone}`}>
      {lines.join("\n")}
      {more > 0 && (
        <span className="qv-tool-preview__more">{`\n${t`… [${more} more lines]`}`}</span>
      )}
    </pre>
  );
}

export function ToolApprovalPreview({ preview }: { preview: Preview }) {
  const { t } = useLingui();
  const lines = (count: number) =>
    t({ message: plural(count, { one: "# line", other: "# lines" }) });
  switch (preview.kind) {
    case "create":
      return (
        <>
          <Heading>
            {t`Create`} <PathChip path={preview.path} /> {lines(preview.lineCount)}
          </Heading>
          <ContentBox text={preview.content} cap={PREVIEW_CAPS.create} tone="add" />
        </>
      );
    case "update": {
      const before = lineCount(preview.before);
      const after = lineCount(preview.after);
      return (
        <>
          <Heading>
            {t`Update`} <PathChip path={preview.path} /> {t`${before} → ${after} lines`}
          </Heading>
          <LineDiffView before={preview.before} after={preview.after} cap={PREVIEW_CAPS.update} />
        </>
      );
    }
    case "search-replace": {
      const count = preview.occurrences;
      return (
        <>
          <Heading>
            {t`Search / replace in`} <PathChip path={preview.path} />{" "}
            {preview.replaceAll
              ? t`${count} match(es) will all replace`
              : t`${count} match — first occurrence only`}
          </Heading>
          <LineDiffView
            before={preview.oldString}
            after={preview.newString}
            cap={PREVIEW_CAPS.searchReplace}
          />
        </>
      );
    }
    case "delete":
      return (
        <>
          <Heading>
            {t`Delete`} <PathChip path={preview.path} /> {t`${preview.size} bytes`}
          </Heading>
          {preview.existing !== undefined && (
            <ContentBox text={preview.existing} cap={PREVIEW_CAPS.delete} tone="remove" />
          )}
        </>
      );
    case "command":
      return (
        <>
          <Heading>
            {t`Run command`}
            {preview.cwd !== undefined && (
              <span className="qv-tool-preview__cwd">{t`cwd: ${preview.cwd}`}</span>
            )}
          </Heading>
          <ContentBox text={preview.command} cap={PREVIEW_CAPS.command} tone="plain" />
        </>
      );
    case "read":
      return (
        <Heading>
          {t`Read`} <PathChip path={preview.path} />
        </Heading>
      );
    case "list":
      return (
        <Heading>
          {t`List`} <PathChip path={preview.path} />
          {preview.recursive && ` ${t`(recursive)`}`}
        </Heading>
      );
    case "error":
      return (
        <p className="qv-card-error-box" role="alert">
          {t`Preview unavailable: ${preview.reason}`}
        </p>
      );
    case "none":
      return null;
  }
}
