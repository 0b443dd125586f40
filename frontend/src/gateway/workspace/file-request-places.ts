// The handlers of the file-list and file-read places: the open workspace comes from the session
// store, answers leave through wsSend.
import type { RoutedMessage } from "../handler-registry";
import { workspacePathOf } from "../workspace-identity";
import { wsSend } from "../ws-commands";
import { useSessionStore } from "../../stores/session-store";
import {
  handleDesktopFileListRequest,
  handleDesktopFileReadRequest,
  type FileRequestContext,
} from "./file-requests";

const context: FileRequestContext = {
  workspacePath: () => workspacePathOf(useSessionStore.getState().workspace),
  send: (answer) => wsSend(JSON.stringify(answer)),
};

export function handleFileListRequest({ record }: RoutedMessage): Promise<void> {
  return handleDesktopFileListRequest(record, context);
}

export function handleFileReadRequest({ record }: RoutedMessage): Promise<void> {
  return handleDesktopFileReadRequest(record, context);
}
