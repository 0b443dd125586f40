import { describe, expect, it } from "vitest";
import {
  BYOK_ERROR_CODES,
  describeByokError,
  formatByokNotice,
  getDisabledReason,
  isAgentModeDisabledForModel,
  isByokErrorCode,
  type ByokErrorCode,
} from "./byok-errors";

const OPEN_SETTINGS = " Open Settings → AI Models → BYOK to fix.";
const VERIFY = " Verify the key on the provider dashboard, then save it again.";

describe("BYOK error notices", () => {
  it("knows exactly the seventeen codes", () => {
    expect(BYOK_ERROR_CODES).toHaveLength(17);
    expect(BYOK_ERROR_CODES.every(isByokErrorCode)).toBe(true);
    expect(["byok_no_key", "BYOK_", "toString", "", 42, null].some(isByokErrorCode)).toBe(false);
  });

  it.each([
    ["BYOK_RATE_LIMITED", "Slow down", "Provider rate-limited your BYOK request. Slow down"],
    [
      "BYOK_AUTH_FAILED",
      "",
      `Provider rejected your BYOK key. Verify the key is active and has credit on the provider dashboard, then save it again.${VERIFY}`,
    ],
    [
      "BYOK_NO_KEY",
      "No key for anthropic",
      `BYOK key not stored for this provider. No key for anthropic${OPEN_SETTINGS}`,
    ],
    [
      "BYOK_AUTH_REQUIRED",
      "",
      `BYOK key not stored for this provider. Open Settings → AI Models → BYOK and store a key for the active provider, then try again.${OPEN_SETTINGS}`,
    ],
    [
      "BYOK_ENDPOINT_TIMEOUT",
      "",
      `Could not reach the BYOK endpoint. Check the Base URL and your network connection.${OPEN_SETTINGS}`,
    ],
    [
      "BYOK_CONTEXT_TOO_LARGE",
      "",
      "BYOK context is too large for this provider. Start a fresh chat, remove selected context, or switch to a higher-limit provider/SaaS model.",
    ],
  ] as [ByokErrorCode, string, string][])("%s with %j", (code, message, notice) => {
    expect(formatByokNotice(code, message)).toBe(notice);
  });

  it.each([
    ["BYOK_AUTH_FAILED", "verify-key"],
    ["BYOK_MODEL_NOT_AUTHORIZED", "open-byok-settings"],
    ["BYOK_PROVIDER_ERROR", "none"],
  ] as [ByokErrorCode, string][])("%s calls for %s", (code, cta) => {
    expect(describeByokError(code, "").cta).toBe(cta);
  });
});

describe("agent mode without native tool calling", () => {
  it.each([
    [" sonar ", true],
    ["sonar-pro", true],
    ["Sonar", false],
    ["sonar-reasoning", false],
    ["", false],
    [undefined, false],
    [7, false],
  ])("%j disabled: %s", (model, disabled) => {
    expect(isAgentModeDisabledForModel(model)).toBe(disabled);
    expect(getDisabledReason(model) !== null).toBe(disabled);
  });

  it("names the model and the provider in the refusal", () => {
    expect(getDisabledReason(" sonar ", "Perplexity")).toEqual({
      reason: "no_native_tool_calling",
      message:
        'Agent mode is disabled for "sonar" (Perplexity) because the model does not support native tool calling. Switch to a model that does, or use chat mode.',
    });
    expect(getDisabledReason("sonar-pro")?.message).toMatch(
      /^Agent mode is disabled for "sonar-pro" because/,
    );
  });
});
