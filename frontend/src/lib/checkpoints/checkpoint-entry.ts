// File checkpoints as the gateway reports them: reading one entry of a reply, and the age a row
// shows.
import { isObject } from "../json";

export interface CheckpointEntry {
  id: string;
  /** "desktop:" + the folder path for this runtime. */
  workspaceId: string;
  /** The file as the user entered it (workspace-relative). */
  fileUri: string;
  /** Milliseconds since the epoch. */
  createdAt: number;
  createdBy: string;
  name?: string;
  reverted?: boolean;
  revertedAt?: number;
}

function text(record: Record<string, unknown>, key: string): string | null {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : null;
}

/** A time given as milliseconds or as a date text; null when it is neither. */
function timeOf(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string") return null;
  const parsed = Date.parse(value);
  return Number.isFinite(parsed) ? parsed : null;
}

/** One checkpoint of a gateway reply, or null when a required field is missing or malformed. */
export function coerceCheckpoint(value: unknown): CheckpointEntry | null {
  if (!isObject(value)) return null;
  const id = text(value, "id");
  const workspaceId = text(value, "workspaceId");
  const fileUri = text(value, "fileUri");
  const createdBy = text(value, "createdBy");
  const createdAt = timeOf(value.createdAt);
  if (id === null || workspaceId === null || fileUri === null || createdBy === null) return null;
  if (createdAt === null) return null;
  const name = text(value, "name");
  return { id, workspaceId, fileUri, createdAt, createdBy, ...(name === null ? {} : { name }) };
}

/** "12s ago", "3m ago", "5h ago", "2d ago"; empty when the time is not a number. */
export function checkpointAge(createdAt: number, now: number): string {
  if (!Number.isFinite(createdAt)) return "";
  const seconds = Math.max(0, Math.floor((now - createdAt) / 1000));
  if (seconds < 60) return `${seconds}s ago`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}
