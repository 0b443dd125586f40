// A tool request of the gateway as the handler reads it, and the answer it sends back.

export interface ToolCallRequest {
  type: "tool_call_request";
  tool: string;
  args: Record<string, unknown>;
  requestId: string;
  conversationId?: string;
  targetSession?: string;
  /** True only when the gateway sent the JSON value true. */
  preApproved: boolean;
}

export interface ToolCallResponse {
  type: "tool_call_response";
  requestId: string;
  success: boolean;
  error?: string;
  result?: unknown;
  conversationId?: string;
  targetSession?: string;
}

export function failedResponse(requestId: string, error: string): ToolCallResponse {
  return { type: "tool_call_response", requestId, success: false, error };
}

/** The request's routing fields, each only when it is a non-empty text. */
export function routingOf(request: Pick<ToolCallRequest, "conversationId" | "targetSession">) {
  return {
    ...(request.conversationId ? { conversationId: request.conversationId } : {}),
    ...(request.targetSession ? { targetSession: request.targetSession } : {}),
  };
}

/** The response with the request's routing fields after its own members. */
export function withRouting(
  response: ToolCallResponse,
  request: ToolCallRequest,
): ToolCallResponse {
  return { ...response, ...routingOf(request) };
}
