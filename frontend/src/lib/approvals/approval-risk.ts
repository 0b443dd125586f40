// What kind of risk an approval carries, in plain words: its label, what it can do, what to
// watch for, and the tone the card draws it in.
import { msg } from "@lingui/core/macro";
import type { MessageDescriptor } from "@lingui/core";
import { translate } from "../../i18n/translate";
import { categoryForTool } from "../tool-display/tool-risk";

export type ApprovalRiskCategory = "read" | "write" | "execute" | "other";
export type ApprovalTone = "green" | "amber" | "red";

export interface ApprovalRiskTexts {
  category: ApprovalRiskCategory;
  label: string;
  impact: string;
  advice: string;
  tone: ApprovalTone;
}

interface RiskRow {
  label: MessageDescriptor;
  impact: MessageDescriptor;
  advice: MessageDescriptor;
  tone: ApprovalTone;
}

const ROWS: Readonly<Record<ApprovalRiskCategory, RiskRow>> = {
  read: {
    label: msg`Looks safe`,
    impact: msg`Reads project information only.`,
    advice: msg`This should not change files.`,
    tone: "green",
  },
  write: {
    label: msg`Changes files`,
    impact: msg`Can create, edit, move, or delete files.`,
    advice: msg`Allow only if this matches the change you asked for.`,
    tone: "amber",
  },
  execute: {
    label: msg`Runs a command`,
    impact: msg`Can run a terminal command in this workspace.`,
    advice: msg`Review the plain-language purpose before allowing.`,
    tone: "red",
  },
  other: {
    label: msg`Needs review`,
    impact: msg`Quor needs your permission before continuing.`,
    advice: msg`Allow only if this looks related to your request.`,
    tone: "amber",
  },
};

/** The card's category of a tool: write_file writes, the rest follow the approval policy. */
export function approvalRiskCategory(toolName: string): ApprovalRiskCategory {
  if (toolName === "write_file") return "write";
  const category = categoryForTool(toolName);
  return category === "read" || category === "write" || category === "execute" ? category : "other";
}

export function approvalRisk(toolName: string): ApprovalRiskTexts {
  const category = approvalRiskCategory(toolName);
  const row = ROWS[category];
  return {
    category,
    label: translate(row.label),
    impact: translate(row.impact),
    advice: translate(row.advice),
    tone: row.tone,
  };
}
