// The gateway's replies about file checkpoints. The dispatcher has already checked that each
// concerns this runtime session and the open workspace; the entries themselves are checked here.
import { coerceCheckpoint, type CheckpointEntry } from "../lib/checkpoints/checkpoint-entry";
import { isObject } from "../lib/json";
import { useCheckpointStore } from "../stores/checkpoint-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { reportGatewayError } from "./report";
import { matchesCurrentWorkspaceId } from "./routing-filters";

export const CHECKPOINT_ERROR_FALLBACK = "Checkpoint operation failed";

function entryOfWorkspace(value: unknown): CheckpointEntry | null {
  const entry = coerceCheckpoint(value);
  return entry !== null && matchesCurrentWorkspaceId(entry.workspaceId) ? entry : null;
}

function checkpointIdOf(record: GatewayRecord): string | null {
  return readOptionalString(record, "checkpointId") ?? readOptionalString(record, "id");
}

export function handleCheckpointMessage({ type, record }: RoutedMessage): void {
  const store = useCheckpointStore.getState();
  switch (type) {
    case "checkpoint.created": {
      const entry = entryOfWorkspace(isObject(record.checkpoint) ? record.checkpoint : record);
      if (entry !== null) store.upsert(entry);
      return;
    }
    case "checkpoint.list.response": {
      if (!Array.isArray(record.checkpoints)) return;
      const entries = record.checkpoints.map(entryOfWorkspace);
      store.replaceAll(entries.filter((entry): entry is CheckpointEntry => entry !== null));
      return;
    }
    case "checkpoint.reverted": {
      const id = checkpointIdOf(record);
      if (id === null) return;
      const at = record.revertedAt;
      store.markReverted(id, typeof at === "number" && Number.isFinite(at) ? at : Date.now());
      return;
    }
    case "checkpoint.renamed": {
      const id = readOptionalString(record, "checkpointId");
      const name = readOptionalString(record, "name");
      const stored = store.checkpoints.find((entry) => entry.id === id);
      if (name !== null && stored !== undefined) store.upsert({ ...stored, name });
      return;
    }
    case "checkpoint.deleted": {
      const id = checkpointIdOf(record);
      if (id !== null) store.remove(id);
      return;
    }
    case "checkpoint.error":
      reportGatewayError(readOptionalString(record, "message") ?? CHECKPOINT_ERROR_FALLBACK);
      return;
  }
}
