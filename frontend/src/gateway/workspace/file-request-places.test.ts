import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deliver, startGatewayHarness, type GatewayHarness } from "../test-support";
import { useSessionStore } from "../../stores/session-store";

const ROOT = "/home/dev/site";
let harness: GatewayHarness;

beforeEach(() => {
  harness = startGatewayHarness();
  harness.native.handle("exec_tool", (args) => {
    const path = (args.args as { path: string }).path;
    if (args.name === "list_files") {
      return { success: true, result: { files: [{ name: "a.ts", path: "a.ts", type: "file" }] } };
    }
    return path === "a.ts"
      ? { success: true, result: { path, content: "let a;\n", lineCount: 1, truncated: false } }
      : { success: false, error: "file not found or not readable" };
  });
});
afterEach(() => vi.restoreAllMocks());

const openWorkspace = () => useSessionStore.setState({ workspace: { path: ROOT, name: "site" } });

describe("gateway file requests through the dispatch", () => {
  it.each(["file_list", "fs:list_directory"])("%s is answered as file_list", async (type) => {
    openWorkspace();
    deliver({ type, requestId: "r1", data: { requestId: "r1", path: ROOT } });
    await vi.waitFor(() =>
      expect(harness.sent()).toEqual([
        {
          type: "file_list",
          requestId: "r1",
          data: {
            requestId: "r1",
            path: ".",
            files: [
              { name: "a.ts", path: "a.ts", isDirectory: false, size: null, lastModified: null },
            ],
          },
        },
      ]),
    );
  });

  it.each(["read_file", "file_read", "fs:read_file"])(
    "%s is answered as file_content",
    async (type) => {
      openWorkspace();
      deliver({ type, requestId: "r2", payload: { path: `${ROOT}/a.ts` } });
      deliver({ type, requestId: "r3", payload: { path: "gone.ts" } });
      deliver({ type, requestId: "r4", payload: {} });
      await vi.waitFor(() => expect(harness.sent()).toHaveLength(3));
      expect(harness.sent().map((answer) => answer.data)).toEqual([
        { requestId: "r2", path: `${ROOT}/a.ts`, content: "let a;\n" },
        { requestId: "r3", path: "gone.ts", content: "", error: "file not found or not readable" },
        { requestId: "r4", path: "", content: "", error: "Missing file path." },
      ]);
    },
  );

  it("answers without a workspace", async () => {
    deliver({ type: "file_list", requestId: "r5" });
    deliver({ type: "read_file", requestId: "r6", path: "a.ts" });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(2));
    expect(harness.sent()).toEqual([
      {
        type: "file_list",
        requestId: "r5",
        data: { requestId: "r5", files: [], error: "No workspace is open on the desktop." },
      },
      {
        type: "file_content",
        requestId: "r6",
        data: {
          requestId: "r6",
          path: "a.ts",
          content: "",
          error: "No workspace is open on the desktop.",
        },
      },
    ]);
    expect(harness.native.calls.filter((call) => call.cmd === "exec_tool")).toEqual([]);
  });
});
