import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useContextStore } from "../stores/context-store";
import { useContextUsageStore } from "../stores/context-usage-store";
import { useProviderStore } from "../stores/provider-store";
import { useTimelineStore } from "../stores/timeline-store";
import { useTodoStore } from "../stores/todo-store";
import { currentModelChoice } from "./chat/model-choice";
import { contextUsagePlace, selectedContextPlace } from "./chat/store-places";
import { installedRoutes } from "./handler-registry";
import { showSystemNotice } from "./system-notices";
import { deliver, startGatewayHarness } from "./test-support";
import { gatewayWiring, installGatewayWiring } from "./wiring";

beforeEach(() => {
  startGatewayHarness();
  useTimelineStore.getState().reset();
  useTodoStore.getState().reset();
});

afterEach(() => {
  vi.restoreAllMocks();
  uninstallNativeDouble();
});

const USAGE = {
  usedTokens: 10,
  budgetTokens: 100,
  percent: 10,
  model: "m",
  provider: "p",
  state: "ok",
  segments: { systemPrompt: 1, tools: 2, history: 3, currentTurn: 4 },
};

describe("the app's wiring table", () => {
  it("hands the handlers' results to the stores that own them", () => {
    useProviderStore.setState({ hydrated: true, selectedProvider: "openai", selectedModel: "m1" });
    useContextStore.getState().toggleFile({ path: "/w/a.ts", relPath: "a.ts", name: "a.ts" });
    contextUsagePlace.current()?.setForConversation("c1", USAGE);
    showSystemNotice({ variant: "info", text: "hello" });

    expect(currentModelChoice()).toMatchObject({ provider: "openai", model: "m1" });
    expect(selectedContextPlace.current()?.payload()).toMatchObject({
      files: [{ relPath: "a.ts" }],
    });
    expect(useContextUsageStore.getState().byConversation.get("c1")).toEqual(USAGE);
    expect(useTimelineStore.getState().timeline).toMatchObject([
      { kind: "system-notice", text: "hello" },
    ]);
    useContextStore.getState().clear();
  });

  it("empties every place and outlet again on undo", () => {
    const todoError = { type: "todo.error", data: { message: "scan failed" } };
    const undo = installGatewayWiring(gatewayWiring());
    deliver(todoError);
    expect(useTodoStore.getState().error).toBe("scan failed");
    useTodoStore.getState().reset();

    undo();
    const debug = vi.spyOn(console, "debug").mockImplementation(() => undefined);
    deliver(todoError);
    showSystemNotice({ variant: "info", text: "nobody hears this" });

    expect(installedRoutes()).toBeNull();
    expect(debug).toHaveBeenCalledWith("[gateway] dropped todo.error: its place is not built");
    expect(useTodoStore.getState().error).toBeNull();
    expect(useTimelineStore.getState().timeline).toEqual([]);
  });
});
