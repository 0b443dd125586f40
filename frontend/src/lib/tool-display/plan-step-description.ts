// Plan steps sometimes arrive holding a raw tool call written as markup
// ("<tool_call>read_file<arg_key>path</arg_key><arg_value>src/main.ts</arg_value>"); the plan
// views show such a step as the humanized call ("Read main.ts").
import { humanizeToolActivity } from "./tool-humanize";

const collapse = (text: string): string => text.replace(/\s+/g, " ").trim();
const withoutTags = (text: string): string => collapse(text.replace(/<[^>]*>/g, " "));

const TOOL_CALL_OPEN = /<tool_call>/i;
const TOOL_NAME = /<tool_call>([^<\s]+)/i;
const ARGUMENT = /<arg_key>([^<]*)<\/arg_key>\s*<arg_value>([^<]*)/g;
const PATH_VALUE = /<arg_key>path<\/arg_key>\s*<arg_value>([^<]*)/;
const FIRST_VALUE = /<arg_value>([^<]*)/;

function argumentsOf(text: string): Record<string, string> {
  const args: Record<string, string> = {};
  for (const [, key = "", value = ""] of text.matchAll(ARGUMENT)) {
    args[key.trim()] = collapse(value);
  }
  if (Object.keys(args).length > 0) return args;
  const path = (PATH_VALUE.exec(text) ?? FIRST_VALUE.exec(text))?.[1];
  return path === undefined ? {} : { path: collapse(path) };
}

/** A plan step's text for display: runs of white space as one blank, tool-call markup humanized. */
export function formatPlanStepDescription(description: string): string {
  const text = collapse(description);
  if (text === "" || !TOOL_CALL_OPEN.test(text)) return text;
  const tool = TOOL_NAME.exec(text)?.[1];
  if (tool === undefined) return withoutTags(text);
  const { verb, subject } = humanizeToolActivity(tool, argumentsOf(text));
  if (verb === "") return withoutTags(text);
  return subject === null || subject === "" ? verb : `${verb} ${subject}`;
}
