// The custom-mode requests the settings panel sends; each resolves once handed to the core.
import {
  outboundMessage,
  type ConfirmedDraftData,
  type CustomModeDraftData,
  type OutboundType,
} from "@quorvantel/shared";
import type { CustomModeDraft } from "../stores/custom-modes-store";
import { sendGatewayMessage } from "./send";

function send(type: OutboundType, data: Record<string, unknown> = {}): Promise<void> {
  return sendGatewayMessage(outboundMessage(type, data));
}

function optionals(draft: CustomModeDraft) {
  return {
    ...(draft.preferredModel === undefined ? {} : { preferredModel: draft.preferredModel }),
    ...(draft.temperature === undefined ? {} : { temperature: draft.temperature }),
    ...(draft.maxTokens === undefined ? {} : { maxTokens: draft.maxTokens }),
  };
}

/** The draft in the order the gateway reads it, absent settings left out. */
export function serialiseCustomModeDraft(draft: CustomModeDraft): CustomModeDraftData {
  return {
    name: draft.name,
    icon: draft.icon,
    description: draft.description,
    systemPrompt: draft.systemPrompt,
    allowedTools: draft.allowedTools,
    deniedTools: draft.deniedTools,
    ...optionals(draft),
    autoApprove: draft.autoApprove,
    isPublic: draft.isPublic,
  };
}

/** A reviewed generated draft: no auto-approve list and no public flag. */
export function serialiseConfirmedDraft(draft: CustomModeDraft): ConfirmedDraftData {
  return {
    name: draft.name,
    icon: draft.icon,
    description: draft.description,
    systemPrompt: draft.systemPrompt,
    config: {
      allowedTools: draft.allowedTools,
      deniedTools: draft.deniedTools,
      ...optionals(draft),
    },
  };
}

export const customModeRequests = {
  list: () => send("mode.list"),
  switchTo: (modeId: string) => send("mode.switch", { modeId }),
  create: (draft: CustomModeDraft) =>
    send("mode.create", { mode: serialiseCustomModeDraft(draft) }),
  update: (modeId: string, draft: CustomModeDraft) =>
    send("mode.update", { modeId, updates: serialiseCustomModeDraft(draft) }),
  remove: (modeId: string) => send("mode.delete", { modeId }),
  duplicate: (modeId: string) => send("mode.import", { templateId: modeId }),
  publish: (modeId: string) => send("mode.share", { modeId }),
  generate: (description: string, model: string | undefined) =>
    send("mode.generate", { description, ...(model === undefined ? {} : { model }) }),
  confirmGenerated: (draft: CustomModeDraft) =>
    send("mode.generate.confirm", { draft: serialiseConfirmedDraft(draft) }),
  cancelGenerated: () => send("mode.generate.cancel"),
};
