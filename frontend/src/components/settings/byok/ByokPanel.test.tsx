import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as requests from "../../../gateway/byok-requests";
import * as api from "../../../lib/api/api-models";
import { useAuthStore } from "../../../stores/auth-store";
import { useByokStore } from "../../../stores/byok-store";
import { ByokPanel } from "./ByokPanel";

vi.mock("../../../gateway/byok-requests", async (original) => ({
  ...(await original<typeof import("../../../gateway/byok-requests")>()),
  storeApiKey: vi.fn(),
  storeMultiFieldBYOKKey: vi.fn(),
  deleteApiKey: vi.fn(),
  discoverModels: vi.fn(),
  verifyByokModel: vi.fn(),
}));
vi.mock("../../../lib/api/api-models", async (original) => ({
  ...(await original<typeof import("../../../lib/api/api-models")>()),
  updateUsageMode: vi.fn(() => Promise.resolve()),
}));

const mocked = vi.mocked(requests);

/** Does the action and lets the requests it starts settle. */
const settle = (action: () => void) =>
  act(async () => {
    action();
    await Promise.resolve();
  });

beforeEach(() => {
  localStorage.clear();
  useByokStore.setState({ activeProvider: null, configs: {}, modelHealth: {}, usageMode: "SAAS" });
  useByokStore.getState().hydrate("SAAS", []);
  useAuthStore.getState().setSession({
    accessToken: "t",
    user: { id: "u", email: "u@x", name: "U", role: "user", plan: "pro", planCode: "pro" },
  });
});

afterEach(() => {
  vi.clearAllMocks();
  useAuthStore.getState().reset();
});

async function renderInByokMode() {
  render(<ByokPanel />);
  await settle(() => fireEvent.click(screen.getByLabelText("Bring your own key")));
}

const tab = (label: string) =>
  fireEvent.click(screen.getByRole("tab", { name: new RegExp(label) }));

describe("BYOK panel", () => {
  it("switching to BYOK on the first tab with no active provider makes it active, keyless", async () => {
    await renderInByokMode();
    expect(vi.mocked(api.updateUsageMode)).toHaveBeenCalledWith(expect.any(String), "t", "BYOK");
    expect(useByokStore.getState()).toMatchObject({
      usageMode: "BYOK",
      activeProvider: "anthropic",
    });
    expect(screen.getByRole("alert").textContent).toContain(
      "BYOK active for Anthropic but no key stored.",
    );
  });

  it("keeps a refused key in the field and empties it once stored; discovery picks the first model", async () => {
    await renderInByokMode();
    const field = screen.getByLabelText<HTMLInputElement>("API key for Anthropic");
    mocked.storeApiKey.mockRejectedValueOnce(
      new requests.ByokRequestError("The provider rejected this API key", "BYOK_INVALID_KEY"),
    );
    fireEvent.change(field, { target: { value: "sk-ant-bad" } });
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Save key" })));
    expect(field.value).toBe("sk-ant-bad");
    expect(screen.getByText("The provider rejected this API key")).toBeDefined();

    mocked.storeApiKey.mockResolvedValueOnce("sk-...good");
    mocked.discoverModels.mockResolvedValueOnce({
      provider: "anthropic",
      models: [{ id: "m1" }, { id: "m2" }, { id: "m3" }],
    });
    fireEvent.change(field, { target: { value: "sk-ant-good-key" } });
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Save key" })));
    expect(field.value).toBe("");
    expect(field.placeholder).toBe("Stored: sk-...good");
    expect(useByokStore.getState().configs.anthropic).toMatchObject({
      hasKey: true,
      masked: "sk-...good",
      discoveredModels: ["m1", "m2", "m3"],
      model: "m1",
    });
    expect(screen.getByLabelText<HTMLSelectElement>("BYOK model").value).toBe("m1");
  });

  it("keeps a typed model when the discovery after a key save finds models", async () => {
    await renderInByokMode();
    fireEvent.change(screen.getByPlaceholderText("Provider model ID"), {
      target: { value: "claude-typed" },
    });
    mocked.storeApiKey.mockResolvedValueOnce("sk-...x");
    mocked.discoverModels.mockResolvedValueOnce({ provider: "anthropic", models: [{ id: "m1" }] });
    fireEvent.change(screen.getByLabelText("API key for Anthropic"), { target: { value: "k" } });
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Save key" })));
    expect(useByokStore.getState().configs.anthropic?.model).toBeUndefined();
    expect(screen.getByLabelText<HTMLSelectElement>("BYOK model").value).toBe("claude-typed");
  });

  it("refuses headers that are not an object of texts and still tests without them", async () => {
    useByokStore.getState().markKeyStored("groq", "gsk...1");
    await renderInByokMode();
    tab("Groq");
    mocked.discoverModels.mockResolvedValue({ provider: "groq", models: [] });
    fireEvent.change(screen.getByLabelText("Custom headers (JSON)"), {
      target: { value: '{"X-A": 1}' },
    });
    fireEvent.change(screen.getByLabelText("Base URL"), {
      target: { value: "https://g.example/v1" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Save advanced config" }));
    expect(
      screen.getByText('Custom headers must be valid JSON: {"X-Header":"value"}'),
    ).toBeDefined();
    expect(useByokStore.getState().configs.groq?.baseUrl).toBeUndefined();

    mocked.verifyByokModel.mockResolvedValueOnce({
      provider: "groq",
      model: "llama",
      status: "healthy",
    });
    fireEvent.change(screen.getByPlaceholderText("Provider model ID"), {
      target: { value: " llama " },
    });
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Test" })));
    expect(mocked.verifyByokModel).toHaveBeenCalledWith(
      "groq",
      "llama",
      "https://g.example/v1",
      undefined,
    );
    expect(screen.getByLabelText("Health for llama: Healthy")).toBeDefined();
  });

  it("a failed multi-field save empties the secrets and keeps the other fields", async () => {
    await renderInByokMode();
    tab("AWS Bedrock");
    const value = (label: string) => screen.getByLabelText<HTMLInputElement>(label).value;
    fireEvent.change(screen.getByLabelText("Access key ID"), { target: { value: "AKIAEXAMPLE" } });
    fireEvent.change(screen.getByLabelText("Secret access key"), { target: { value: "secret-1" } });
    fireEvent.change(screen.getByLabelText("Session token (optional)"), {
      target: { value: "sts-1" },
    });
    mocked.storeMultiFieldBYOKKey.mockRejectedValueOnce(
      new requests.ByokRequestError("BYOK request timed out"),
    );
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Save config" })));
    expect(mocked.storeMultiFieldBYOKKey).toHaveBeenCalledWith({
      providerId: "bedrock",
      region: "us-east-1",
      accessKeyId: "AKIAEXAMPLE",
      secretAccessKey: "secret-1",
      sessionToken: "sts-1",
    });
    expect([value("Region"), value("Access key ID")]).toEqual(["us-east-1", "AKIAEXAMPLE"]);
    expect([value("Secret access key"), value("Session token (optional)")]).toEqual(["", ""]);
    expect(screen.getByText("BYOK request timed out")).toBeDefined();
  });

  it("shows a stale rejected model of the active provider with its failure alert", async () => {
    useByokStore.getState().markKeyStored("anthropic", "sk-...a");
    useByokStore.getState().setActiveProvider("anthropic");
    useByokStore
      .getState()
      .setProviderConfig("anthropic", { model: "claude-x", discoveredModels: ["claude-x"] });
    useByokStore.getState().setModelHealth("anthropic", "claude-x", {
      status: "rejected",
      statusCode: 403,
      message: "model not served",
      lastChecked: Date.now() - 61 * 60_000,
    });
    await renderInByokMode();
    expect(
      screen.getByLabelText("Health for claude-x: Stale").parentElement?.textContent,
    ).toContain("tested 1h ago· HTTP 403");
    expect(screen.getByText(/failed its last health check \(rejected by proxy\)/)).toBeDefined();
    expect(screen.getByText("model not served")).toBeDefined();
  });
});
