// The chat modes: which can be chosen now and why not, when the current one falls back to Chat,
// and what a switch must settle first (a plan awaiting approval, a running cascade flow).
import type { ByokProvider, UsageMode } from "@quorvantel/shared";
import { getDisabledReason, isAgentModeDisabledForModel } from "../../lib/byok-errors";
import type { DesktopUiMode, PermissionMode } from "../../types/session";

export interface ModeOption {
  value: DesktopUiMode;
  label: string;
  hint: string;
  /** The gateway feature the mode needs, if any. */
  feature: string | null;
  /** Works on the open folder through the desktop runtime. */
  folderBound: boolean;
}

const CHAT: ModeOption = {
  value: "aiChat",
  label: "Chat",
  hint: "Quick answers, no tools",
  feature: null,
  folderBound: false,
};

export const MODE_OPTIONS: readonly ModeOption[] = [
  CHAT,
  {
    value: "agent",
    label: "Agent",
    hint: "Discuss first; runs tools only for clear tasks",
    feature: null,
    folderBound: true,
  },
  {
    value: "plan",
    label: "Plan",
    hint: "Design before doing",
    feature: "plan_mode",
    folderBound: false,
  },
  {
    value: "cascade",
    label: "Cascade",
    hint: "Multi-step flow with approval gates",
    feature: "cascade",
    folderBound: true,
  },
];

export const FOLDER_NOTE = "Agent mode requires an open folder and an active desktop runtime.";

export function modeOption(mode: DesktopUiMode): ModeOption {
  return MODE_OPTIONS.find((option) => option.value === mode) ?? CHAT;
}

/** What the BYOK store says about the model the next turn uses. */
export interface ByokModelSource {
  usageMode: UsageMode;
  activeProvider: ByokProvider | null;
  configs: Partial<Record<ByokProvider, { model?: string }>>;
}

/** The active BYOK provider's model in BYOK use, else the picker's selected model. */
export function effectiveModel(byok: ByokModelSource, selectedModel: string | null): string | null {
  if (byok.usageMode === "BYOK" && byok.activeProvider !== null) {
    const model = byok.configs[byok.activeProvider]?.model?.trim() ?? "";
    if (model !== "") return model;
  }
  return selectedModel;
}

export interface ModeGateInput {
  runtimeSessionId: string | null;
  workspacePath: string | null;
  model: string | null;
  selectedProvider: string | null;
  capabilitiesHydrated: boolean;
  clientFeatures: Readonly<Record<string, boolean>>;
}

export interface ModeGates {
  folderGate: boolean;
  modelGate: boolean;
  /** The agent-mode refusal for the model, shown under the switcher. */
  refusalMessage: string | null;
}

export function modeGates(input: ModeGateInput): ModeGates {
  const refusal = getDisabledReason(input.model, input.selectedProvider ?? undefined);
  return {
    folderGate: input.runtimeSessionId === null || input.workspacePath === null,
    modelGate: isAgentModeDisabledForModel(input.model),
    refusalMessage: refusal?.message ?? null,
  };
}

/** A mode without a needed feature is always there; the rest only once the gateway says so. */
export function featureAvailable(
  option: ModeOption,
  input: Pick<ModeGateInput, "capabilitiesHydrated" | "clientFeatures">,
): boolean {
  if (option.feature === null || !input.capabilitiesHydrated) return true;
  return input.clientFeatures[option.feature] === true;
}

export interface OptionState {
  disabled: boolean;
  tooltip: string;
}

export function optionState(
  option: ModeOption,
  input: ModeGateInput,
  gates: ModeGates,
): OptionState {
  const available = featureAvailable(option, input);
  const folderBlocked = option.folderBound && gates.folderGate;
  const modelBlocked = option.folderBound && gates.modelGate;
  let tooltip = option.hint;
  if (modelBlocked) {
    tooltip = gates.refusalMessage ?? `${option.label} mode is unavailable for this model.`;
  } else if (folderBlocked) {
    tooltip = `${option.label} mode requires an open folder and an active desktop runtime.`;
  } else if (!available) {
    tooltip = `${option.label} mode is not enabled for this desktop workspace.`;
  }
  return { disabled: folderBlocked || modelBlocked || !available, tooltip };
}

/** "aiChat" when the current mode cannot be used now; null when it can. */
export function fallbackMode(
  current: DesktopUiMode,
  input: ModeGateInput,
  gates: ModeGates,
): DesktopUiMode | null {
  if (current === "aiChat") return null;
  const option = modeOption(current);
  if (option.folderBound && (gates.folderGate || gates.modelGate)) return "aiChat";
  if (!featureAvailable(option, input)) return "aiChat";
  return null;
}

export type ModeSwitchPreflight =
  { kind: "clear" } | { kind: "discard-plan" } | { kind: "cancel-cascade"; flowId: string };

export function modeSwitchPreflight(
  pendingPlan: boolean,
  activeCascadeFlowId: string | null,
): ModeSwitchPreflight {
  if (pendingPlan) return { kind: "discard-plan" };
  if (activeCascadeFlowId !== null) return { kind: "cancel-cascade", flowId: activeCascadeFlowId };
  return { kind: "clear" };
}

/**
 * The permission mode once the chat mode is no longer Plan: a "plan" permission goes too (to
 * "auto_run"), or the next turn would still go out as a plan request.
 */
export function permissionLeavingPlan(
  next: DesktopUiMode,
  permission: PermissionMode,
): PermissionMode {
  return next !== "plan" && permission === "plan" ? "auto_run" : permission;
}

/** The permission mode after a switch in the switcher: Plan brings the "plan" permission. */
export function permissionAfterSwitch(
  next: DesktopUiMode,
  permission: PermissionMode,
): PermissionMode {
  return next === "plan" ? "plan" : permissionLeavingPlan(next, permission);
}

export const DISCARD_PLAN_QUESTION =
  "A plan is waiting for approval. Switching mode will discard it. Continue?";
export const CANCEL_CASCADE_QUESTION =
  "A cascade flow is in progress. Switching mode will cancel the flow. Continue?";
