// Fills the gateway dispatch's places for the file-list and file-read requests: the open
// workspace comes from the session store, answers leave through wsSend.
import { registerGatewayHandler } from "../handler-registry";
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

/** Registers both handlers; returns the undo. */
export function registerFileRequestPlaces(): () => void {
  const undoList = registerGatewayHandler("fileList", ({ record }) =>
    handleDesktopFileListRequest(record, context),
  );
  const undoRead = registerGatewayHandler("fileRead", ({ record }) =>
    handleDesktopFileReadRequest(record, context),
  );
  return () => {
    undoList();
    undoRead();
  };
}

registerFileRequestPlaces();
