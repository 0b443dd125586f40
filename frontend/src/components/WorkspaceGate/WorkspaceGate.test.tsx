import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installStoreDouble } from "../../lib/native/store-testing";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../../lib/native/testing";
import { useSessionStore } from "../../stores/session-store";
import { WorkspaceGate } from "./WorkspaceGate";

let double: NativeDouble;
const pickerCalls = () => double.calls.filter((call) => call.cmd === "workspace_open").length;

beforeEach(() => {
  double = installNativeDouble();
  installStoreDouble(double);
  useSessionStore.getState().reset();
});
afterEach(() => uninstallNativeDouble());

describe("workspace gate", () => {
  it("opens the picker once on a first run and says what a cancel means", async () => {
    double.handle("workspace_open", () => null);
    render(<WorkspaceGate />);
    expect(await screen.findByText("You need to choose a workspace to continue.")).toBeDefined();
    expect(pickerCalls()).toBe(1);
    double.handle("workspace_open", () => {
      throw new Error("no portal");
    });
    fireEvent.click(screen.getByRole("button", { name: "Choose workspace" }));
    expect(
      await screen.findByText("Could not open the workspace picker. Please try again."),
    ).toBeDefined();
    expect(pickerCalls()).toBe(2);
  });

  it("with recent folders waits for a choice, and a recent entry opens at once", () => {
    act(() => useSessionStore.setState({ recentWorkspaces: [{ path: "/w/old", name: "old" }] }));
    render(<WorkspaceGate />);
    expect(pickerCalls()).toBe(0);
    fireEvent.click(screen.getByRole("button", { name: /old/ }));
    expect(useSessionStore.getState().workspace).toEqual({ path: "/w/old", name: "old" });
  });
});
