// Each connection gets a snapshot client that puts the running plan and flow back after a
// reconnect.
import { setSessionSnapshotClientFactory } from "../snapshot-client";
import { createSnapshotClient } from "./session-snapshot";

setSessionSnapshotClientFactory((send) => createSnapshotClient(send));
