// The mode editor's and generator's fields, the draft read from them and their checks.
import type { CustomModeDraft } from "../../stores/custom-modes-store";

export interface CustomModeFields {
  name: string;
  icon: string;
  description: string;
  preferredModel: string;
  temperature: string;
  maxTokens: string;
  systemPrompt: string;
  allowedTools: string;
  deniedTools: string;
  autoApprove: string;
  isPublic: boolean;
}

/** The fields a mode or draft starts the editor with; empty ones for a new mode. */
export function fieldsFrom(mode: CustomModeDraft | null): CustomModeFields {
  return {
    name: mode?.name ?? "",
    icon: mode?.icon ?? "sparkles",
    description: mode?.description ?? "",
    preferredModel: mode?.preferredModel ?? "",
    temperature: mode?.temperature === undefined ? "" : String(mode.temperature),
    maxTokens: mode?.maxTokens === undefined ? "" : String(mode.maxTokens),
    systemPrompt: mode?.systemPrompt ?? "",
    allowedTools: (mode?.allowedTools ?? []).join(", "),
    deniedTools: (mode?.deniedTools ?? []).join(", "),
    autoApprove: (mode?.autoApprove ?? []).join(", "),
    isPublic: mode?.isPublic ?? false,
  };
}

function toolList(text: string): string[] {
  return text
    .split(",")
    .map((entry) => entry.trim())
    .filter((entry) => entry !== "");
}

/** A number from its trimmed text; none when empty, NaN when not a number. */
function numberField(text: string): number | undefined {
  const trimmed = text.trim();
  return trimmed === "" ? undefined : Number(trimmed);
}

export function draftFromFields(fields: CustomModeFields): CustomModeDraft {
  const preferredModel = fields.preferredModel.trim();
  const temperature = numberField(fields.temperature);
  const maxTokens = numberField(fields.maxTokens);
  return {
    name: fields.name.trim(),
    icon: fields.icon.trim(),
    description: fields.description.trim(),
    systemPrompt: fields.systemPrompt,
    allowedTools: toolList(fields.allowedTools),
    deniedTools: toolList(fields.deniedTools),
    ...(preferredModel === "" ? {} : { preferredModel }),
    ...(temperature === undefined ? {} : { temperature }),
    ...(maxTokens === undefined ? {} : { maxTokens }),
    autoApprove: toolList(fields.autoApprove),
    isPublic: fields.isPublic,
  };
}

function within(value: number | undefined, low: number, high: number): boolean {
  return value === undefined || (Number.isFinite(value) && value >= low && value <= high);
}

/** The first check the fields fail, or null. */
export function customModeFieldError(fields: CustomModeFields): string | null {
  const draft = draftFromFields(fields);
  if (draft.name === "") return "Mode name is required.";
  if (draft.icon === "") return "Icon is required.";
  if (draft.systemPrompt.trim() === "") return "System prompt is required.";
  if (!within(draft.temperature, 0, 2)) return "Temperature must be between 0 and 2.";
  if (!within(draft.maxTokens, 100, 32000)) return "Max tokens must be between 100 and 32000.";
  return null;
}

export const MAX_GENERATOR_DESCRIPTION = 500;

/** The generator's check of its description, or null. */
export function generatorDescriptionError(description: string): string | null {
  const trimmed = description.trim();
  if (trimmed === "") return "Describe the mode you want to generate.";
  if (Array.from(trimmed).length > MAX_GENERATOR_DESCRIPTION) {
    return "Description must be 500 characters or fewer.";
  }
  return null;
}
