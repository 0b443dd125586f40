// The custom-mode messages both ends build and read: the bodies the page sends and the reply
// subtypes of "custom_modes_response".

/** A mode's settings as `mode.create` and `mode.update` carry them. */
export interface CustomModeDraftData {
  name: string;
  icon: string;
  description: string;
  systemPrompt: string;
  allowedTools: string[];
  deniedTools: string[];
  preferredModel?: string;
  temperature?: number;
  maxTokens?: number;
  autoApprove: string[];
  isPublic: boolean;
}

/** A reviewed generated draft as `mode.generate.confirm` carries it. */
export interface ConfirmedDraftData {
  name: string;
  icon: string;
  description: string;
  systemPrompt: string;
  config: {
    allowedTools: string[];
    deniedTools: string[];
    preferredModel?: string;
    temperature?: number;
    maxTokens?: number;
  };
}

/** `mode.switch` from the custom-modes panel: the mode to make active. */
export interface CustomModeSwitchData {
  modeId: string;
}

/** `mode.switch` from the composer's mode switcher: a change of chat mode in a conversation. */
export interface ChatModeSwitchData {
  conversationId: string;
  fromSurfaceMode: string;
  toSurfaceMode: string;
  fromModeId: string | null;
  toModeId: string | null;
  discardedPlan: boolean;
  cancelledCascadeFlowId: string | null;
  timestamp: string;
}

/** The two shapes of `mode.switch`; only the panel's one asks for a "mode_switched" reply. */
export type ModeSwitchData = CustomModeSwitchData | ChatModeSwitchData;

export function isCustomModeSwitch(data: unknown): data is CustomModeSwitchData {
  return (
    typeof data === "object" &&
    data !== null &&
    typeof (data as Record<string, unknown>).modeId === "string" &&
    !("toSurfaceMode" in data)
  );
}

/** The subtypes of a "custom_modes_response" reply (its inner `type`). */
export const CUSTOM_MODES_REPLY_TYPES = [
  "mode_list",
  "mode_created",
  "mode_updated",
  "mode_imported",
  "mode_shared",
  "mode_deleted",
  "mode_switched",
  "mode_generate_cancelled",
] as const;

export type CustomModesReplyType = (typeof CUSTOM_MODES_REPLY_TYPES)[number];
