// The gateway's replies about custom chat modes: the list, single changes, generated drafts and
// failures.
import { isObject } from "../lib/json";
import {
  useCustomModesStore,
  type CustomModeDefinition,
  type CustomModeDraft,
  type GeneratedCustomModeUsage,
} from "../stores/custom-modes-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { frameErrorText } from "./report";
import { showSystemNotice } from "./system-notices";

function texts(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];
}

function optionalNumber(value: unknown): number | undefined {
  return typeof value === "number" ? value : undefined;
}

function optionalText(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function withoutUndefined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}

/** A mode as the gateway sends it, or null when its id, name or icon is missing. */
export function readCustomMode(value: unknown): CustomModeDefinition | null {
  if (!isObject(value)) return null;
  const id = readOptionalString(value, "id");
  const name = readOptionalString(value, "name");
  const icon = readOptionalString(value, "icon");
  if (id === null || name === null || icon === null) return null;
  return withoutUndefined({
    id,
    name,
    icon,
    description: optionalText(value.description) ?? "",
    systemPrompt: optionalText(value.systemPrompt) ?? "",
    allowedTools: texts(value.allowedTools),
    deniedTools: texts(value.deniedTools),
    preferredModel: optionalText(value.preferredModel),
    temperature: optionalNumber(value.temperature),
    maxTokens: optionalNumber(value.maxTokens),
    autoApprove: texts(value.autoApprove),
    isBuiltIn: value.isBuiltIn === true,
    isPublic: value.isPublic === true,
    createdBy: optionalText(value.createdBy),
  });
}

/** A generated draft, or null when its name, icon or instructions are missing. */
export function readGeneratedDraft(value: unknown): CustomModeDraft | null {
  if (!isObject(value)) return null;
  const name = readOptionalString(value, "name");
  const icon = readOptionalString(value, "icon");
  const systemPrompt = readOptionalString(value, "systemPrompt");
  if (name === null || icon === null || systemPrompt === null) return null;
  const config = isObject(value.config) ? value.config : {};
  return withoutUndefined({
    name,
    icon,
    description: optionalText(value.description) ?? "",
    systemPrompt,
    allowedTools: texts(config.allowedTools),
    deniedTools: texts(config.deniedTools),
    preferredModel: optionalText(config.preferredModel),
    temperature: optionalNumber(config.temperature),
    maxTokens: optionalNumber(config.maxTokens),
    autoApprove: [],
    isPublic: false,
  });
}

/** The generation's token counts and cost (0 when not given); none without both counts. */
export function readGenerationUsage(record: GatewayRecord): GeneratedCustomModeUsage | null {
  const tokens = record.tokensUsed;
  if (!isObject(tokens) || typeof tokens.input !== "number" || typeof tokens.output !== "number") {
    return null;
  }
  return {
    inputTokens: tokens.input,
    outputTokens: tokens.output,
    costCents: optionalNumber(record.costCents) ?? 0,
  };
}

function settleChange(): void {
  const modes = useCustomModesStore.getState();
  modes.setSwitching(false);
  modes.setError(null);
}

function applyModesResponse(record: GatewayRecord): void {
  const modes = useCustomModesStore.getState();
  switch (record.type) {
    case "mode_list":
      modes.replaceModes(
        Array.isArray(record.modes)
          ? record.modes.map(readCustomMode).filter((mode) => mode !== null)
          : [],
      );
      return;
    case "mode_created":
    case "mode_updated":
    case "mode_imported":
    case "mode_shared": {
      const mode = readCustomMode(record.mode);
      if (mode !== null) modes.upsertMode(mode);
      if (record.type === "mode_created" && modes.generatedDraft !== null) {
        modes.clearGeneratedDraft();
      }
      settleChange();
      return;
    }
    case "mode_deleted": {
      const id = readOptionalString(record, "modeId");
      if (id !== null) modes.removeMode(id);
      settleChange();
      return;
    }
    case "mode_switched":
      modes.activateMode(readCustomMode(record.mode));
      return;
    case "mode_generate_cancelled":
      modes.clearGeneratedDraft();
      modes.setError(null);
      return;
  }
}

export function handleCustomModesMessage({ type, record, frame }: RoutedMessage): void {
  const modes = useCustomModesStore.getState();
  switch (type) {
    case "custom_modes_response":
      applyModesResponse(record);
      return;
    case "mode.generated": {
      const draft = readGeneratedDraft(record.draft);
      if (draft === null) {
        modes.setGenerating(false);
        modes.setError("Generated mode payload was invalid.");
        return;
      }
      modes.setGeneratedDraft(draft, readGenerationUsage(record));
      return;
    }
    case "mode_error": {
      const text = frameErrorText(frame, record, "Custom mode request failed.");
      modes.setLoading(false);
      modes.setSwitching(false);
      modes.setGenerating(false);
      modes.setError(text);
      showSystemNotice({ variant: "error", text });
      return;
    }
  }
}
