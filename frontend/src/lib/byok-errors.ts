// The gateway's error codes for requests that run on the user's own provider key, the notice the
// chat shows for each, and the local refusal of agent mode for models without tool calling.

export type ByokCallToAction = "open-byok-settings" | "verify-key" | "none";

interface ByokErrorEntry {
  headline: string;
  detail: string;
  cta: ByokCallToAction;
}

const NO_KEY: ByokErrorEntry = {
  headline: "BYOK key not stored for this provider.",
  detail:
    "Open Settings → AI Models → BYOK and store a key for the active provider, then try again.",
  cta: "open-byok-settings",
};

const UNREACHABLE: ByokErrorEntry = {
  headline: "Could not reach the BYOK endpoint.",
  detail: "Check the Base URL and your network connection.",
  cta: "open-byok-settings",
};

const BYOK_ERRORS = {
  BYOK_NO_KEY: NO_KEY,
  BYOK_AUTH_REQUIRED: NO_KEY,
  BYOK_NO_BASE_URL: {
    headline: "OpenAI-compatible endpoint requires a Base URL.",
    detail: "Add a Base URL in Settings → AI Models → BYOK → Advanced for this provider.",
    cta: "open-byok-settings",
  },
  BYOK_INVALID_URL: {
    headline: "BYOK base URL was rejected by the gateway.",
    detail:
      "Check the Base URL in Settings → AI Models → BYOK → Advanced; it must be a valid https URL.",
    cta: "open-byok-settings",
  },
  BYOK_INVALID_KEY: {
    headline: "BYOK API key format was rejected.",
    detail:
      "The key contains characters or length the gateway will not accept. Re-paste it from the provider dashboard.",
    cta: "open-byok-settings",
  },
  BYOK_INVALID_HEADERS: {
    headline: "BYOK custom headers were rejected.",
    detail: "Custom headers must be a flat JSON object of string-to-string entries.",
    cta: "open-byok-settings",
  },
  BYOK_MODEL_NO_TOOL_CALLING: {
    headline: "BYOK model does not support tool calling.",
    detail:
      "The selected BYOK model cannot call tools, so file edits, terminal, and search are unavailable. Pick a tool-capable model in Settings → AI Models → BYOK.",
    cta: "open-byok-settings",
  },
  BYOK_MODEL_UNSUPPORTED_AGENT_CAPABILITIES: {
    headline: "BYOK model is missing agent-mode capabilities.",
    detail:
      "The model the gateway resolved cannot run the multi-step agent workflow. Pick a model that supports tool calling and structured outputs.",
    cta: "open-byok-settings",
  },
  BYOK_AUTH_FAILED: {
    headline: "Provider rejected your BYOK key.",
    detail:
      "Verify the key is active and has credit on the provider dashboard, then save it again.",
    cta: "verify-key",
  },
  BYOK_MODEL_NOT_AUTHORIZED: {
    headline: "BYOK key cannot access this model.",
    detail:
      "Your key is valid but does not have access to the selected model. Pick an allowed model in Settings → AI Models, or upgrade your plan with the provider.",
    cta: "open-byok-settings",
  },
  BYOK_RATE_LIMITED: {
    headline: "Provider rate-limited your BYOK request.",
    detail: "Wait a moment or check your plan limits at the provider.",
    cta: "none",
  },
  BYOK_MODEL_NOT_FOUND: {
    headline: "Model not found at the BYOK provider.",
    detail: "Open Settings → AI Models → BYOK → Advanced → Discover models to see available IDs.",
    cta: "open-byok-settings",
  },
  BYOK_ENDPOINT_UNREACHABLE: UNREACHABLE,
  BYOK_ENDPOINT_TIMEOUT: UNREACHABLE,
  BYOK_CONTEXT_TOO_LARGE: {
    headline: "BYOK context is too large for this provider.",
    detail:
      "Start a fresh chat, remove selected context, or switch to a higher-limit provider/SaaS model.",
    cta: "none",
  },
  BYOK_PROVIDER_ERROR: {
    headline: "The BYOK provider returned an error.",
    detail: "Try again shortly. The provider may be having an outage.",
    cta: "none",
  },
  BYOK_DISCOVERY_FAILED: {
    headline: "Model discovery failed.",
    detail: "The provider did not return a valid model list. Try entering the model ID manually.",
    cta: "verify-key",
  },
} as const satisfies Record<string, ByokErrorEntry>;

export type ByokErrorCode = keyof typeof BYOK_ERRORS;

export const BYOK_ERROR_CODES = Object.keys(BYOK_ERRORS) as ByokErrorCode[];

export function isByokErrorCode(value: unknown): value is ByokErrorCode {
  return typeof value === "string" && Object.hasOwn(BYOK_ERRORS, value);
}

/** The code's headline and call to action; the gateway's own message, when it sent one, as the detail. */
export function describeByokError(code: ByokErrorCode, fallbackMessage: string): ByokErrorEntry {
  const entry = BYOK_ERRORS[code];
  return { ...entry, detail: fallbackMessage !== "" ? fallbackMessage : entry.detail };
}

const CALL_TO_ACTION_SENTENCES: Record<ByokCallToAction, string> = {
  "open-byok-settings": " Open Settings → AI Models → BYOK to fix.",
  "verify-key": " Verify the key on the provider dashboard, then save it again.",
  none: "",
};

/** One line: headline, a space, the detail and the call-to-action sentence. */
export function formatByokNotice(code: ByokErrorCode, fallbackMessage: string): string {
  const { headline, detail, cta } = describeByokError(code, fallbackMessage);
  return `${headline} ${detail}${CALL_TO_ACTION_SENTENCES[cta]}`.trim();
}

/** Models known to lack native tool calling, so agent mode cannot drive them. */
const WITHOUT_TOOL_CALLING: ReadonlySet<string> = new Set(["sonar", "sonar-pro"]);

export function isAgentModeDisabledForModel(modelId: unknown): boolean {
  return typeof modelId === "string" && WITHOUT_TOOL_CALLING.has(modelId.trim());
}

export interface AgentModeRefusal {
  reason: "no_native_tool_calling";
  message: string;
}

export function getDisabledReason(
  modelId: unknown,
  providerLabel?: string,
): AgentModeRefusal | null {
  if (!isAgentModeDisabledForModel(modelId)) return null;
  const id = (modelId as string).trim();
  const provider = providerLabel === undefined ? "" : ` (${providerLabel})`;
  return {
    reason: "no_native_tool_calling",
    message: `Agent mode is disabled for "${id}"${provider} because the model does not support native tool calling. Switch to a model that does, or use chat mode.`,
  };
}
