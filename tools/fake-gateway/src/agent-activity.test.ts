import { describe, expect, it } from "vitest";
import {
  activityUpdateFrame,
  agentErrorFrame,
  toolCompleteFrame,
  toolStartFrame,
} from "./agent-activity.js";

describe("agent activity frames", () => {
  it("carry the report's fields under data, leaving unset ones out", () => {
    expect(
      activityUpdateFrame({
        requestId: "r1",
        conversationId: "c1",
        targetSession: undefined,
        items: [{ id: "i1", label: "Reading", status: "in_progress" }],
      }),
    ).toEqual({
      type: "ai.activity.update",
      data: {
        requestId: "r1",
        conversationId: "c1",
        items: [{ id: "i1", label: "Reading", status: "in_progress" }],
      },
    });
    expect(toolStartFrame({ toolId: "t1", toolName: "read_file", args: { path: "a" } })).toEqual({
      type: "ai.stream.tool.start",
      data: { toolId: "t1", toolName: "read_file", args: { path: "a" } },
    });
    expect(toolCompleteFrame({ toolId: "t1", success: false, message: "denied" })).toEqual({
      type: "ai.stream.tool.complete",
      data: { toolId: "t1", success: false, message: "denied" },
    });
    expect(agentErrorFrame("boom", { conversationId: "c1" })).toEqual({
      type: "agent_error",
      data: { conversationId: "c1", error: "boom" },
    });
  });
});
