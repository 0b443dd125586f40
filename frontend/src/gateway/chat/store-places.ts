// Places where the chat's gateway handlers hand results to stores that other parts of the page
// own: the aggregated activity list, the context-usage ring, the active-skills bar, the mobile
// preview and the pending commands run for another device. Each owner fills its place when its module
// loads; until then the handlers' results for it are dropped, never shown with invented data.
import type { GatewayRecord } from "../gateway-record";
import type { ContextUsage } from "./context-usage";
import type { SkillActivation } from "../../lib/response-markers";

export interface ActivityUpdatePlace {
  /** The gateway's aggregated activity list ("ai.activity.update"), as received. */
  applyActivityUpdate(record: GatewayRecord): void;
}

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

export const activityUpdatePlace = storePlace<ActivityUpdatePlace>();
export const contextUsagePlace = storePlace<ContextUsagePlace>();
export const skillActivationPlace = storePlace<SkillActivationPlace>();
export const mobilePreviewPlace = storePlace<MobilePreviewPlace>();
export const remoteCommandPlace = storePlace<RemoteCommandPlace>();
