import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { RUNTIME_NOT_READY } from "../../gateway/chat/send-turn";
import { startGatewayHarness, type GatewayHarness } from "../../gateway/test-support";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useCapabilityStore } from "../../stores/capability-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { CheckpointList } from "./CheckpointList";

let gateway: GatewayHarness;

beforeEach(() => {
  gateway = startGatewayHarness();
  useSessionStore.getState().setWorkspace({ path: "/home/t/demo", name: "demo" });
  useCapabilityStore
    .getState()
    .hydrate({ capabilities: ["checkpoint"], features: { client: { checkpoint: true } } });
  gateway.native.handle("workspace_read_file", (args) => `text of ${String(args.path)}`);
});
afterEach(() => uninstallNativeDouble());

async function create(path: string, name: string): Promise<void> {
  fireEvent.change(screen.getByPlaceholderText("src/app.ts"), { target: { value: path } });
  fireEvent.change(screen.getByPlaceholderText("Before refactor"), { target: { value: name } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Create checkpoint" }));
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("CheckpointList", () => {
  it("explains why it is unavailable", () => {
    useCapabilityStore.getState().reset();
    render(<CheckpointList />);
    expect(screen.getByRole("status").textContent).toContain("waiting for handshake");
    act(() => useCapabilityStore.getState().hydrate({ capabilities: ["checkpoint"] }));
    expect(screen.getByRole("status").textContent).toContain(
      "capability 'checkpoint' not enabled for desktop",
    );
  });

  it("without a runtime session keeps the fields and shows the refusal", async () => {
    render(<CheckpointList />);
    await create("  src/a.ts ", "Before");
    expect(screen.getByRole("alert").textContent).toBe(RUNTIME_NOT_READY);
    expect(useConnectionStore.getState().lastError).toBe(RUNTIME_NOT_READY);
    expect(screen.getByPlaceholderText<HTMLInputElement>("src/app.ts").value).toBe("  src/a.ts ");
    expect(gateway.sent()).toEqual([]);
  });

  it("sends the file's text with the trimmed path and name, then empties the form", async () => {
    useSessionStore.getState().setRuntimeSessionId("rs-1");
    render(<CheckpointList />);
    await create(" src/a.ts ", "  ");
    const creates = gateway.sent().filter((message) => message.type === "checkpoint.create");
    expect(creates).toEqual([
      {
        type: "checkpoint.create",
        data: {
          workspaceId: "desktop:/home/t/demo",
          fileUri: "src/a.ts",
          content: "text of src/a.ts",
          targetSession: "rs-1",
        },
      },
    ]);
    expect(screen.getByPlaceholderText<HTMLInputElement>("src/app.ts").value).toBe("");
    expect(gateway.sent().some((message) => message.type === "checkpoint.list")).toBe(true);
  });
});
