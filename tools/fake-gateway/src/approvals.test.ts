import { describe, expect, it } from "vitest";
import {
  installApprovalResolver,
  requestBatchApproval,
  requestToolWithApproval,
  resolutionOf,
} from "./approvals.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";

const fixture = usePlainGateway();

describe("approval decisions", () => {
  it.each([
    [
      {
        type: "tool_approval_decision",
        data: { toolRunId: "r1", decision: "rejected", conversationId: "c1", targetSession: "s1" },
      },
      {
        type: "tool_approval_resolved",
        data: { toolRunId: "r1", decision: "rejected", conversationId: "c1", targetSession: "s1" },
      },
    ],
    [
      {
        type: "tool.batch.approval.decision",
        data: { batchId: "b1", decisions: { a: "denied", b: "approved" } },
      },
      { type: "tool.batch.approval.resolved", data: { batchId: "b1", decision: "approved" } },
    ],
    [
      { type: "tool.batch.approval.decision", data: { batchId: "b1", decisions: { a: "denied" } } },
      { type: "tool.batch.approval.resolved", data: { batchId: "b1", decision: "rejected" } },
    ],
    [{ type: "tool_approval_decision", data: { toolRunId: "r1", decision: "maybe" } }, null],
    [{ type: "tool_approval_decision", data: { decision: "approved" } }, null],
    [{ type: "tool.batch.approval.decision", data: { batchId: "b1" } }, null],
    [{ type: "ai_chat_stream", data: {} }, null],
  ])("%j is resolved as %j", (decision, resolution) => {
    expect(resolutionOf(decision)).toEqual(resolution);
  });

  it("opens the approval after its tool request and resolves the decision on the same connection", async () => {
    const gateway = fixture.gateway();
    installApprovalResolver(gateway);
    const app = await fixture.open();
    app.ws.send(JSON.stringify(validHello));
    await app.next();
    const requestId = requestToolWithApproval(gateway, {
      tool: "run_command",
      args: { command: "npm test" },
      conversationId: "c1",
    });
    const request: unknown = JSON.parse(await app.next());
    const approval: unknown = JSON.parse(await app.next());
    expect(request).toMatchObject({
      type: "tool_call_request",
      data: { requestId, tool: "run_command" },
    });
    expect(approval).toMatchObject({
      type: "tool_approval_required",
      data: {
        toolRunId: requestId,
        toolName: "run_command",
        summary: "run_command",
        toolArgs: { command: "npm test" },
        conversationId: "c1",
      },
    });
    app.ws.send(
      JSON.stringify({
        type: "tool_approval_decision",
        data: { toolRunId: requestId, decision: "approved", conversationId: "c1" },
      }),
    );
    expect(JSON.parse(await app.next())).toMatchObject({
      type: "tool_approval_resolved",
      data: { toolRunId: requestId, decision: "approved", conversationId: "c1" },
    });
    const batchId = requestBatchApproval(gateway, {
      conversationId: "c1",
      items: [{ id: "a", toolName: "x" }],
    });
    expect(JSON.parse(await app.next())).toMatchObject({
      type: "tool.batch.approval.required",
      data: { batchId, items: [{ id: "a", toolName: "x" }], conversationId: "c1" },
    });
  });
});
