// What the gateway hears when a deferred request handler fails: requests that expect an answer
// get one carrying the error, the others leave the error line for the user.
import { outboundMessage, type OutboundMessage } from "@quorvantel/shared";
import { useConnectionStore } from "../stores/connection-store";
import { readOptionalString } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { sendGatewayMessage } from "./send";

type FailureAnswer = (
  message: RoutedMessage,
  requestId: string,
  error: string,
) => OutboundMessage | "lastError" | null;

const fileList: FailureAnswer = (_message, requestId, error) =>
  outboundMessage("file_list", { requestId, files: [], error }, requestId);

const fileContent: FailureAnswer = ({ record }, requestId, error) =>
  outboundMessage(
    "file_content",
    { requestId, path: readOptionalString(record, "path") ?? "", content: "", error },
    requestId,
  );

const gitStatus: FailureAnswer = (_message, requestId, error) =>
  outboundMessage("git.status.result", { requestId, success: false, error });

const toErrorLine: FailureAnswer = () => "lastError";

/** Failure answers by request type; a type not listed answers its own failures. */
const FAILURE_ANSWERS: Record<string, FailureAnswer> = {
  "mcp.server.start": toErrorLine,
  "mcp.server.stop": toErrorLine,
  "mcp.tool.execute": toErrorLine,
  execute_mobile_command: toErrorLine,
  "fs:list_directory": fileList,
  file_list: fileList,
  "fs:read_file": fileContent,
  file_read: fileContent,
  read_file: fileContent,
  "git.status": gitStatus,
};

export function answerDeferredFailure(message: RoutedMessage, error: string): void {
  const answer = FAILURE_ANSWERS[message.type];
  if (answer === undefined) return;
  const requestId = readOptionalString(message.record, "requestId") ?? "unknown";
  const reply = answer(message, requestId, error);
  if (reply === null) return;
  if (reply === "lastError") {
    useConnectionStore.getState().setError(error);
    return;
  }
  sendGatewayMessage(reply).catch((sendError: unknown) =>
    console.warn(`[gateway] could not answer the failed ${message.type}`, sendError),
  );
}
