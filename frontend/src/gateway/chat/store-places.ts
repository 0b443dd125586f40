// Places where the chat's gateway handlers hand results to stores that other parts of the page
// own: the context-usage ring, the active-skills bar, the mobile
// preview, the pending commands run for another device, and the model picker and context pick
// a chat turn reads. Each owner fills its place when its module loads; until then the
// handlers' results for it are dropped (and a turn carries no pick or model), never invented.
import type { GatewayRecord } from "../gateway-record";
import type { DesktopSelectedContext } from "../../lib/outgoing-messages";
import type { ContextUsage } from "../../stores/context-usage-store";
import type { SkillActivation } from "../../lib/response-markers";

export interface ContextUsagePlace {
  setForConversation(conversationId: string, usage: ContextUsage): void;
}

export interface SkillActivationPlace {
  /** Replaces the last turn's activations; an empty list clears them. */
  setLastTurnActivations(activations: SkillActivation[]): void;
}

export interface MobilePreviewPlace {
  /** Told of every tool completion report; reloads the preview after a write into it. */
  notifyMobilePreviewOnWrite(record: GatewayRecord): void;
}

export interface RemoteCommandResult {
  message: string;
  model?: string;
  totalTokens?: number;
  cost?: number;
}

export interface RemoteCommandPlace {
  complete(requestId: string, result: RemoteCommandResult): void;
  fail(requestId: string, error: string): void;
}

/** The model picker's selection, as the chat turn reads it. */
export interface ProviderSelection {
  hydrated: boolean;
  selectedProvider: string | null;
  selectedModel: string | null;
}

export interface ProviderSelectionPlace {
  selection(): ProviderSelection;
}

export interface SelectedContextPlace {
  /** None when nothing is picked. */
  payload(): DesktopSelectedContext | null;
}

export interface StorePlace<T> {
  /** Fills the place; a later fill replaces it. Returns the undo. */
  fill(owner: T): () => void;
  current(): T | null;
}

function storePlace<T>(): StorePlace<T> {
  let owner: T | null = null;
  return {
    fill: (next) => {
      owner = next;
      return () => {
        if (owner === next) owner = null;
      };
    },
    current: () => owner,
  };
}

export const contextUsagePlace = storePlace<ContextUsagePlace>();
export const skillActivationPlace = storePlace<SkillActivationPlace>();
export const mobilePreviewPlace = storePlace<MobilePreviewPlace>();
export const remoteCommandPlace = storePlace<RemoteCommandPlace>();
export const providerSelectionPlace = storePlace<ProviderSelectionPlace>();
export const selectedContextPlace = storePlace<SelectedContextPlace>();
