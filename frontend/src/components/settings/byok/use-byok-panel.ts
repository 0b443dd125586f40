// The BYOK panel's form and its actions. The store keeps what the user saved; the panel keeps
// only the fields being edited and the state of its requests. A typed key lives in the key
// field until the gateway has it, then the field is emptied.
import type { ByokProvider, MultiFieldByokConfig, UsageMode } from "@quorvantel/shared";
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { GATEWAY_HTTP } from "../../../config/build-constants";
import {
  deleteApiKey,
  discoverModels,
  storeApiKey,
  storeMultiFieldBYOKKey,
  verifyByokModel,
} from "../../../gateway/byok-requests";
import { updateUsageMode } from "../../../lib/api/api-models";
import { failureText } from "../../../lib/failure-text";
import { useAuthStore } from "../../../stores/auth-store";
import { modelHealthKey, useByokStore } from "../../../stores/byok-store";
import {
  headersFieldText,
  HEADERS_INVALID_TEXT,
  initialTab,
  modelOptions,
  parseHeadersField,
  providerMeta,
} from "./byok-panel-rules";
import { useManagedPickerProvider } from "./managed-picker";
import { useResettingState } from "./use-resetting-state";

export type RequestStatus = "idle" | "loading" | "success" | "error";

/** The pause after each model of "Test all": the provider sees one probe at a time. */
const TEST_ALL_PAUSE_MS = 150;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const byok = () => useByokStore.getState();

/** The optional endpoint of a request: the base URL field when non-blank, trimmed. */
function baseUrlOf(field: string): string | undefined {
  const trimmed = field.trim();
  return trimmed === "" ? undefined : trimmed;
}

export function useByokPanel() {
  const signedIn = useAuthStore((state) => state.status === "signed_in" && !!state.accessToken);
  const usageMode = useByokStore((state) => state.usageMode);
  const activeProvider = useByokStore((state) => state.activeProvider);
  const configs = useByokStore((state) => state.configs);
  const modelHealth = useByokStore((state) => state.modelHealth);
  const managedProvider = useManagedPickerProvider();

  const [tab, setTab] = useState<ByokProvider>(() => initialTab(activeProvider, managedProvider));
  const meta = providerMeta(tab);
  const config = configs[tab];
  const hasKey = config?.hasKey === true;
  const storedModel = config?.model ?? meta.defaultModel ?? "";
  const storedHeaders = headersFieldText(config?.customHeaders);
  const storedDiscovered = config?.discoveredModels;

  // Each field follows the tab and its own stored value, so a typed model survives a discovery.
  const [keyInput, setKeyInput] = useResettingState("", tab);
  const [modelInput, setModelInput] = useResettingState(storedModel, `${tab}|${storedModel}`);
  const [baseUrlInput, setBaseUrlInput] = useResettingState(
    config?.baseUrl ?? "",
    `${tab}|${config?.baseUrl ?? ""}`,
  );
  const [headersInput, setHeadersInput] = useResettingState(
    storedHeaders,
    `${tab}|${storedHeaders}`,
  );
  const [discovered, setDiscovered] = useResettingState<readonly string[]>(
    storedDiscovered ?? [],
    `${tab}|${JSON.stringify(storedDiscovered ?? null)}`,
  );
  const [keyStatus, setKeyStatus] = useResettingState<RequestStatus>("idle", tab);
  const [discoveryStatus, setDiscoveryStatus] = useResettingState<RequestStatus>("idle", tab);
  const [modeStatus, setModeStatus] = useState<RequestStatus>("idle");
  const [testAllStatus, setTestAllStatus] = useState<RequestStatus>("idle");
  const [error, setError] = useState<string | null>(null);
  const [testing, setTesting] = useState<ReadonlySet<string>>(new Set());
  const testingNow = useRef(new Set<string>());
  const autoDiscovered = useRef(new Set<ByokProvider>());

  const options = modelOptions(config, discovered, meta.defaultModel);

  async function changeMode(next: UsageMode): Promise<void> {
    const token = useAuthStore.getState().accessToken;
    if (next === usageMode || token === null || token === "") return;
    setModeStatus("loading");
    setError(null);
    try {
      await updateUsageMode(GATEWAY_HTTP, token, next);
      if (next === "BYOK" && byok().activeProvider === null) byok().setActiveProvider(tab);
      byok().setUsageMode(next);
      setModeStatus("success");
    } catch (failure) {
      setError(failureText(failure, "Failed to update mode"));
      setModeStatus("error");
    }
  }

  async function discover({ quiet, pickFirst }: { quiet: boolean; pickFirst: boolean }) {
    const provider = tab;
    setDiscoveryStatus("loading");
    if (!quiet) setError(null);
    setDiscovered([]);
    try {
      const headers = parseHeadersField(headersInput);
      if (!headers.valid) throw new Error(HEADERS_INVALID_TEXT);
      const answer = await discoverModels(provider, baseUrlOf(baseUrlInput), headers.headers);
      const ids = answer.models.map((model) => model.id);
      setDiscovered(ids);
      byok().setProviderConfig(provider, { discoveredModels: ids });
      const first = ids[0];
      if (pickFirst && modelInput.trim() === "" && first !== undefined) {
        byok().setProviderConfig(provider, { model: first });
        setModelInput(first);
      }
      setDiscoveryStatus("success");
    } catch (failure) {
      setDiscoveryStatus("error");
      if (!quiet) setError(failureText(failure, "Discovery failed"));
    }
  }

  async function saveKey(): Promise<void> {
    if (keyInput.trim() === "") return;
    const provider = tab;
    setKeyStatus("loading");
    setError(null);
    try {
      const masked = await storeApiKey(provider, keyInput);
      byok().markKeyStored(provider, masked);
      if (byok().activeProvider === null) byok().setActiveProvider(provider);
      setKeyInput("");
      setKeyStatus("success");
    } catch (failure) {
      setError(failureText(failure, "Failed to save key"));
      setKeyStatus("error");
      return;
    }
    await discover({ quiet: true, pickFirst: true });
  }

  /** Stores a credential of several fields; the form empties its secrets whatever the outcome. */
  async function saveMultiField(credential: MultiFieldByokConfig): Promise<void> {
    const provider = credential.providerId;
    setKeyStatus("loading");
    setError(null);
    try {
      const masked = await storeMultiFieldBYOKKey(credential);
      byok().markKeyStored(provider, masked);
      if (byok().activeProvider === null) byok().setActiveProvider(provider);
      setKeyStatus("success");
    } catch (failure) {
      setError(failureText(failure, "Failed to save key"));
      setKeyStatus("error");
    }
  }

  async function deleteKey(): Promise<void> {
    const provider = tab;
    setKeyStatus("loading");
    setError(null);
    try {
      await deleteApiKey(provider);
      byok().markKeyDeleted(provider);
      setKeyStatus("idle");
    } catch (failure) {
      setError(failureText(failure, "Failed to delete key"));
      setKeyStatus("error");
    }
  }

  function saveAdvanced(): void {
    const headers = parseHeadersField(headersInput);
    if (!headers.valid) {
      setError(HEADERS_INVALID_TEXT);
      return;
    }
    const model = modelInput.trim();
    const baseUrl = baseUrlInput.trim();
    byok().setProviderConfig(tab, {
      model: model === "" ? undefined : model,
      baseUrl: baseUrl === "" ? undefined : baseUrl,
      customHeaders: headers.headers,
    });
    setError(null);
    if (signedIn && hasKey) void discover({ quiet: false, pickFirst: true });
  }

  function useThisProvider(): void {
    byok().setActiveProvider(tab);
    const model = modelInput.trim() === "" ? meta.defaultModel : modelInput.trim();
    if (model !== undefined && model !== "") byok().setProviderConfig(tab, { model });
  }

  function saveModel(): void {
    const model = modelInput.trim();
    byok().setProviderConfig(tab, { model: model === "" ? undefined : model });
  }

  function chooseModel(model: string): void {
    setModelInput(model);
    byok().setProviderConfig(tab, { model });
  }

  async function runVerify(model: string): Promise<void> {
    const id = model.trim();
    const provider = tab;
    const key = modelHealthKey(provider, id);
    if (id === "" || testingNow.current.has(key)) return;
    testingNow.current.add(key);
    setTesting(new Set(testingNow.current));
    const headers = parseHeadersField(headersInput);
    try {
      const answer = await verifyByokModel(
        provider,
        id,
        baseUrlOf(baseUrlInput),
        headers.valid ? headers.headers : undefined,
      );
      byok().setModelHealth(provider, id, {
        status: answer.status,
        ...(answer.statusCode !== undefined && { statusCode: answer.statusCode }),
        ...(answer.message !== undefined && { message: answer.message }),
      });
    } catch (failure) {
      byok().setModelHealth(provider, id, {
        status: "error",
        message: failureText(failure, "Model verification failed."),
      });
    } finally {
      testingNow.current.delete(key);
      setTesting(new Set(testingNow.current));
    }
  }

  async function testAll(): Promise<void> {
    if (!hasKey || options.length === 0 || testAllStatus === "loading") return;
    setTestAllStatus("loading");
    for (const model of options) {
      await runVerify(model);
      await pause(TEST_ALL_PAUSE_MS);
    }
    setTestAllStatus("success");
  }

  // Each keyed provider without discovered models is discovered once per opening, quietly.
  const needsDiscovery =
    storedDiscovered === undefined ? discovered.length === 0 : storedDiscovered.length === 0;
  const mayAutoDiscover =
    usageMode === "BYOK" && signedIn && hasKey && discoveryStatus !== "loading" && needsDiscovery;
  const discoverOnce = useEffectEvent((provider: ByokProvider) => {
    if (autoDiscovered.current.has(provider)) return;
    autoDiscovered.current.add(provider);
    void discover({ quiet: true, pickFirst: false });
  });
  useEffect(() => {
    if (mayAutoDiscover) discoverOnce(tab);
  }, [mayAutoDiscover, tab]);

  return {
    signedIn,
    usageMode,
    activeProvider,
    tab,
    setTab,
    meta,
    configs,
    config,
    hasKey,
    modelHealth,
    managedProvider,
    options,
    fields: {
      keyInput,
      setKeyInput,
      modelInput,
      setModelInput,
      baseUrlInput,
      setBaseUrlInput,
      headersInput,
      setHeadersInput,
    },
    status: {
      mode: modeStatus,
      key: keyStatus,
      discovery: discoveryStatus,
      testAll: testAllStatus,
    },
    testing,
    error,
    actions: {
      changeMode,
      saveKey,
      saveMultiField,
      deleteKey,
      saveAdvanced,
      discover: () => discover({ quiet: false, pickFirst: true }),
      useThisProvider,
      saveModel,
      chooseModel,
      runVerify,
      testAll,
    },
  };
}

export type ByokPanelModel = ReturnType<typeof useByokPanel>;
