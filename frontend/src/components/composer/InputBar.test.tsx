import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../../lib/native/testing";
import type { ChatAttachment } from "../../lib/chat-attachments";
import { useSessionStore } from "../../stores/session-store";
import { InputBar, type SendResult } from "./InputBar";

let double: NativeDouble;
beforeEach(() => {
  double = installNativeDouble();
  useSessionStore.getState().reset();
});
afterEach(() => uninstallNativeDouble());

const textArea = () => screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Message" });
const type = (text: string) =>
  fireEvent.change(textArea(), { target: { value: text, selectionStart: text.length } });
const press = (key: string, shiftKey = false) => fireEvent.keyDown(textArea(), { key, shiftKey });
const chips = () => screen.queryAllByTestId("attachment-chip").map((chip) => chip.textContent);

function deferred() {
  let resolve: (value: SendResult) => void = () => undefined;
  let reject: (error: Error) => void = () => undefined;
  const promise = new Promise<SendResult>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("submitting", () => {
  it("sends once for a second Enter during a slow send, then clears", async () => {
    const pending = deferred();
    const onSend = vi.fn(() => pending.promise);
    render(<InputBar onSend={onSend} />);
    type("  hello  ");
    press("Enter");
    press("Enter");
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(onSend).toHaveBeenCalledWith("hello", []);
    await act(async () => {
      pending.resolve("queued");
      await pending.promise;
    });
    expect(textArea().value).toBe("");
  });

  it.each([
    ["refused", "keeps the draft and says nothing", "refused", null],
    [
      "failed",
      "keeps the draft and shows the failure",
      "fail",
      "Message could not be sent. Please try again.",
    ],
  ] as const)("a %s send %s", async (_outcome, _what, how, error) => {
    const pending = deferred();
    render(<InputBar onSend={() => pending.promise} />);
    type("draft");
    press("Enter");
    await act(async () => {
      if (how === "refused") pending.resolve("refused");
      else pending.reject(new Error("gone"));
      await pending.promise.catch(() => undefined);
    });
    expect(textArea().value).toBe("draft");
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(error);
  });

  it("does nothing for spaces alone, while disabled, and on Shift+Enter", () => {
    const onSend = vi.fn(() => Promise.resolve<SendResult>("sent"));
    const { rerender } = render(<InputBar onSend={onSend} />);
    type("   ");
    press("Enter");
    type("text");
    press("Enter", true);
    rerender(<InputBar onSend={onSend} disabled />);
    press("Enter");
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Send message" })).toHaveProperty("disabled", true);
  });

  it("sends the attachment prompt for files without text", async () => {
    const onSend = vi.fn(() => Promise.resolve<SendResult>("sent"));
    render(<InputBar onSend={onSend} />);
    fireEvent.change(screen.getByTestId("attach-input"), {
      target: { files: [new File(["abc"], "notes.txt", { type: "text/plain" })] },
    });
    await waitFor(() => expect(chips()).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Send message" }));
    await waitFor(() => expect(chips()).toHaveLength(0));
    expect(onSend).toHaveBeenCalledWith("Please review the attached file: notes.txt", [
      expect.objectContaining({ name: "notes.txt", type: "text/plain", size: 3, content: "YWJj" }),
    ]);
  });
});

describe("the skill picker", () => {
  it("closes with Escape by adding a space, after which Enter submits", () => {
    const onSend = vi.fn(() => Promise.resolve<SendResult>("sent"));
    render(<InputBar onSend={onSend} />);
    type("see /unknown");
    expect(screen.getByRole("status").textContent).toBe(
      'No installed skills match "/unknown". Try Library tab to install one.',
    );
    press("Escape");
    expect(textArea().value).toBe("see /unknown ");
    expect(screen.queryByRole("status")).toBeNull();
    press("Enter");
    expect(onSend).toHaveBeenCalledWith("see /unknown", []);
  });
});

describe("files dropped on the window", () => {
  it("attaches the files and shows the refusal of a directory", async () => {
    double.handle("read_dropped_file", (args) => {
      const path = (args as { path: string }).path;
      if (path === "/drop/dir") throw new Error("Dropped item is not a file.");
      return { path, name: "shot.png", size: 4, content: "iVBO" };
    });
    render(<InputBar onSend={() => Promise.resolve("sent")} />);
    act(() =>
      double.emitEvent("window:drag-drop", {
        type: "enter",
        paths: [],
        position: { x: 1, y: 1 },
      }),
    );
    expect(screen.getByText("Drop files to attach")).toBeDefined();
    act(() =>
      double.emitEvent("window:drag-drop", {
        type: "drop",
        paths: ["/drop/dir", "/drop/shot.png"],
        position: { x: 1, y: 1 },
      }),
    );
    await waitFor(() => expect(chips()).toEqual(["shot.png4 B"]));
    expect(screen.getByRole("alert").textContent).toBe("Dropped item is not a file.");
    expect(screen.queryByText("Drop files to attach")).toBeNull();
    expect(screen.getByRole("presentation")).toHaveProperty("src", "data:image/png;base64,iVBO");
  });
});

describe("the permission menu", () => {
  it.each([
    [
      "with a runtime and a folder",
      { runtimeSessionId: "rs", workspace: { path: "/w", name: "w" } },
      "agent",
    ],
    ["without a folder", { runtimeSessionId: "rs", workspace: null }, "aiChat"],
  ])("leaves Plan %s for %s", (_case, state, mode) => {
    useSessionStore.setState({ ...state, currentMode: "plan", permissionMode: "plan" });
    render(<InputBar onSend={() => Promise.resolve("sent")} />);
    const button = screen.getByRole("button", { name: "Permission mode: Auto Run" });
    expect(button.title).toBe("Auto Run — Run known tools without approval prompts.");
    fireEvent.click(button);
    fireEvent.click(screen.getByRole("menuitemradio", { name: "Ask First" }));
    expect(useSessionStore.getState()).toMatchObject({ permissionMode: "ask", currentMode: mode });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("button", { name: "Permission mode: Ask First" })).toBeDefined();
  });

  it("closes on Escape and on a press outside", () => {
    render(<InputBar onSend={() => Promise.resolve("sent")} />);
    const open = () => fireEvent.click(screen.getByRole("button", { name: /^Permission mode/ }));
    open();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    open();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("an offered draft", () => {
  it("is taken once the bar is empty, with its files", async () => {
    let offered: { text: string; attachments: ChatAttachment[] } | null = {
      text: "try again",
      attachments: [{ id: "a", name: "a.txt", type: "text/plain", size: 3, content: "YWJj" }],
    };
    const take = vi.fn(() => {
      const draft = offered;
      offered = null;
      return draft;
    });
    const bar = (
      <InputBar onSend={() => Promise.resolve("sent")} offeredDraft={offered} takeDraft={take} />
    );
    const { rerender } = render(bar);
    await waitFor(() => expect(textArea().value).toBe("try again"));
    expect(chips()).toEqual(["TXTa.txt3 B"]);
    rerender(
      <InputBar onSend={() => Promise.resolve("sent")} offeredDraft={null} takeDraft={take} />,
    );
    expect(take).toHaveBeenCalledTimes(1);
  });

  it("waits while the bar holds text", () => {
    const take = vi.fn(() => ({ text: "later" }));
    const { rerender } = render(<InputBar onSend={() => Promise.resolve("sent")} />);
    type("mine");
    rerender(
      <InputBar
        onSend={() => Promise.resolve("sent")}
        offeredDraft={{ text: "later" }}
        takeDraft={take}
      />,
    );
    expect(take).not.toHaveBeenCalled();
    expect(textArea().value).toBe("mine");
  });
});
