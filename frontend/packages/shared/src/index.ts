export type { AccountUser } from "./account-user.js";
export type { GatewayFrame } from "./gateway-frame.js";
export * from "./gateway-catalogue.js";
export * from "./gateway-session.js";
export * from "./registration-countries.js";
export * from "./tool-catalog.js";
export * from "./tool-support.js";
export * from "./tool-policy.js";
export * from "./approval-policy.js";
export * from "./custom-modes.js";
export * from "./byok/byok-providers.js";
export * from "./byok/openai-compatible-presets.js";
export { COMMON_BYOK_MODEL_ALIASES, modelLookupToken } from "./byok/byok-model-aliases.js";
export {
  inferByokProviderId,
  inferByokSemanticProviderId,
  normalizeByokBaseUrl,
  normalizeByokModelId,
  resolveByokTransportProvider,
  type ByokInferenceInput,
  type ByokTransportProvider,
} from "./byok/byok-inference.js";
export * from "./byok/byok-capabilities.js";
export * from "./models/model-types.js";
export * from "./models/model-registry.js";
export type { ModelSelectionCriteria, ModelSelectionResult } from "./models/model-selection.js";
