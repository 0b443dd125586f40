import { describe, expect, it } from "vitest";
import type { ModelHealthEntry } from "../../../stores/byok-store";
import {
  headersFieldText,
  healthAgeText,
  healthBadgeKind,
  healthFailureAlert,
  initialTab,
  modelOptions,
  parseHeadersField,
} from "./byok-panel-rules";
import { buildCredential, withoutSecrets } from "./multi-field-credentials";

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const NOW = 1_800_000_000_000;

describe("custom headers field", () => {
  it.each<[string, string, ReturnType<typeof parseHeadersField>]>([
    ["blank", "  \n", { valid: true, headers: undefined }],
    ["an empty object", "{}", { valid: true, headers: undefined }],
    [
      "an object of texts",
      '{"X-A":"1","Authorization":"Bearer t"}',
      { valid: true, headers: { "X-A": "1", Authorization: "Bearer t" } },
    ],
    ["not JSON", "{X-A: 1}", { valid: false }],
    ["an array", '["X-A"]', { valid: false }],
    ["a scalar", '"X-A"', { valid: false }],
    ["null", "null", { valid: false }],
    ["a number as a value", '{"X-A":1}', { valid: false }],
    ["a blank name", '{" ":"v"}', { valid: false }],
  ])("%s", (_name, text, parsed) => {
    expect(parseHeadersField(text)).toEqual(parsed);
  });

  it("shows stored headers indented by two spaces, none as empty", () => {
    expect(headersFieldText({ "X-A": "1" })).toBe('{\n  "X-A": "1"\n}');
    expect(headersFieldText({})).toBe("");
    expect(headersFieldText(undefined)).toBe("");
  });
});

describe("health ages", () => {
  it.each([
    [0, "0s ago"],
    [59 * SECOND, "59s ago"],
    [89 * SECOND, "1m ago"],
    [90 * SECOND, "2m ago"],
    [59 * MINUTE, "59m ago"],
    [61 * MINUTE, "1h ago"],
    [90 * MINUTE, "2h ago"],
    [-5 * SECOND, "0s ago"],
  ])("%j ms old reads %j", (age, text) => {
    expect(healthAgeText(NOW - age, NOW)).toBe(text);
  });

  const entry = (
    status: ModelHealthEntry["status"],
    age: number,
    extra = {},
  ): ModelHealthEntry => ({
    status,
    lastChecked: NOW - age,
    ...extra,
  });

  it.each<[string, ModelHealthEntry, string]>([
    ["fresh and healthy", entry("healthy", MINUTE), "healthy"],
    ["rate-limited", entry("rate_limited", MINUTE), "rate_limited"],
    ["61 minutes old", entry("rejected", 61 * MINUTE), "stale"],
  ])("a %s entry shows %j", (_name, given, kind) => {
    expect(healthBadgeKind(given, NOW)).toBe(kind);
  });

  it.each<[string, ModelHealthEntry, ReturnType<typeof healthFailureAlert>]>([
    ["healthy", entry("healthy", 0), null],
    ["timeout", entry("timeout", 0), null],
    [
      "rejected, stale",
      entry("rejected", 61 * MINUTE),
      {
        text: "This model failed its last health check (rejected by proxy). BYOK requests with this model will likely fail until the provider fixes its registry/router or you switch to a verified model.",
      },
    ],
    [
      "an error with a code and a long message",
      entry("error", 0, { statusCode: 404, message: "x".repeat(250) }),
      {
        text: expect.stringContaining("(HTTP 404)") as unknown as string,
        providerSaid: "x".repeat(200),
      },
    ],
    [
      "an error without a code",
      entry("error", 0, { message: "boom" }),
      {
        text: expect.stringContaining("check (error).") as unknown as string,
        providerSaid: "boom",
      },
    ],
  ])("the failure alert of %s", (_name, given, alert) => {
    expect(healthFailureAlert(given)).toEqual(alert);
  });
});

describe("tabs and model options", () => {
  it.each<[string, Parameters<typeof initialTab>, string]>([
    ["the active provider", ["groq", "openai"], "groq"],
    ["the managed picker's BYOK provider", [null, "openai"], "openai"],
    [
      "the first provider when the picker's is not a BYOK id",
      [null, "quorvantel-auto"],
      "anthropic",
    ],
    ["the first provider", [null, null], "anthropic"],
  ])("opens on %s", (_name, given, tab) => {
    expect(initialTab(...given)).toBe(tab);
  });

  it("unites stored and new discoveries, the stored model and the default, once each", () => {
    expect(
      modelOptions({ hasKey: true, discoveredModels: ["a", "b"], model: "c" }, ["b", "d", ""], "a"),
    ).toEqual(["a", "b", "d", "c"]);
    expect(modelOptions(undefined, [], undefined)).toEqual([]);
  });
});

describe("multi-field credentials", () => {
  it.each<[string, Parameters<typeof buildCredential>, ReturnType<typeof buildCredential>]>([
    [
      "Azure with a blank API version",
      ["azure-openai", { resource: " r ", deployment: "d", apiVersion: " ", apiKey: " k " }],
      {
        providerId: "azure-openai",
        resource: "r",
        deployment: "d",
        apiVersion: "2024-12-01-preview",
        apiKey: "k",
      },
    ],
    [
      "Bedrock without a session token",
      [
        "bedrock",
        { region: "eu-west-1", accessKeyId: "AKIA1", secretAccessKey: "s", sessionToken: "  " },
      ],
      { providerId: "bedrock", region: "eu-west-1", accessKeyId: "AKIA1", secretAccessKey: "s" },
    ],
    [
      "Bedrock with one",
      ["bedrock", { region: "r", accessKeyId: "a", secretAccessKey: "s", sessionToken: "t" }],
      {
        providerId: "bedrock",
        region: "r",
        accessKeyId: "a",
        secretAccessKey: "s",
        sessionToken: "t",
      },
    ],
  ])("%s", (_name, given, credential) => {
    expect(buildCredential(...given)).toEqual(credential);
  });

  it.each<[Parameters<typeof withoutSecrets>, Record<string, string>]>([
    [
      ["azure-openai", { resource: "r", deployment: "d", apiVersion: "v", apiKey: "k" }],
      { resource: "r", deployment: "d", apiVersion: "v", apiKey: "" },
    ],
    [
      ["bedrock", { region: "r", accessKeyId: "a", secretAccessKey: "s", sessionToken: "t" }],
      { region: "r", accessKeyId: "a", secretAccessKey: "", sessionToken: "" },
    ],
    [["cloudflare-workers-ai", { accountId: "a", token: "t" }], { accountId: "a", token: "" }],
    [["hf-inference-endpoints", { endpointUrl: "u", token: "t" }], { endpointUrl: "u", token: "" }],
  ])("after a save of %j only the secrets are emptied", (given, kept) => {
    expect(withoutSecrets(...given)).toEqual(kept);
  });
});
