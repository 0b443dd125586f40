// The gateway's file checkpoints: snapshots of single workspace files the desktop sends, kept per
// workspace in memory, listed, renamed, reverted and deleted on request. Every answer carries the
// request's workspace and target session, as the real gateway scopes them.
import type { GatewayFrame } from "@quorvantel/shared";
import type { OutgoingFrame } from "./frames.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export const CHECKPOINT_REQUESTS = [
  "checkpoint.create",
  "checkpoint.list",
  "checkpoint.revert",
  "checkpoint.rename",
  "checkpoint.delete",
] as const;

export type CheckpointRequestType = (typeof CHECKPOINT_REQUESTS)[number];

export interface StoredCheckpoint {
  id: string;
  workspaceId: string;
  fileUri: string;
  /** The file's text when the checkpoint was taken. */
  content: string;
  name?: string;
  /** RFC 3339, as the gateway writes times. */
  createdAt: string;
  createdBy: string;
}

class CheckpointError extends Error {}

function text(data: JsonObject, key: string): string {
  const value = data[key];
  return typeof value === "string" ? value : "";
}

function required(data: JsonObject, key: string): string {
  const value = text(data, key).trim();
  if (value === "") throw new CheckpointError(`${key} is required`);
  return value;
}

/** The checkpoint as the desktop sees it: without its content. */
function listed(entry: StoredCheckpoint): JsonObject {
  const shown: JsonObject = { ...entry };
  delete shown.content;
  return shown;
}

export class CheckpointBook {
  readonly checkpoints: StoredCheckpoint[] = [];
  #nextId = 1;
  constructor(private readonly now: () => Date = () => new Date()) {}

  #find(data: JsonObject): StoredCheckpoint {
    const id = required(data, "checkpointId");
    const workspaceId = required(data, "workspaceId");
    const found = this.checkpoints.find(
      (entry) => entry.id === id && entry.workspaceId === workspaceId,
    );
    if (found === undefined) throw new CheckpointError(`Checkpoint ${id} not found`);
    return found;
  }

  /** The reply's body (scoping added by the caller); throws CheckpointError for a refusal. */
  answer(type: CheckpointRequestType, data: JsonObject): GatewayFrame {
    switch (type) {
      case "checkpoint.create": {
        if (typeof data.content !== "string") throw new CheckpointError("content is required");
        const name = text(data, "name").trim();
        const entry: StoredCheckpoint = {
          id: `cp-${this.#nextId++}`,
          workspaceId: required(data, "workspaceId"),
          fileUri: required(data, "fileUri"),
          content: data.content,
          ...(name === "" ? {} : { name }),
          createdAt: this.now().toISOString(),
          createdBy: "desktop",
        };
        this.checkpoints.push(entry);
        return { type: "checkpoint.created", data: { checkpoint: listed(entry) } };
      }
      case "checkpoint.list": {
        const workspaceId = required(data, "workspaceId");
        const fileUri = text(data, "fileUri");
        const matching = this.checkpoints.filter(
          (entry) =>
            entry.workspaceId === workspaceId && (fileUri === "" || entry.fileUri === fileUri),
        );
        // A limit keeps the newest that many.
        const kept =
          typeof data.limit === "number"
            ? matching.slice(Math.max(matching.length - data.limit, 0))
            : matching;
        const checkpoints = kept.map(listed);
        return { type: "checkpoint.list.response", data: { checkpoints } };
      }
      case "checkpoint.revert": {
        const entry = this.#find(data);
        return {
          type: "checkpoint.reverted",
          data: { checkpointId: entry.id, revertedAt: this.now().getTime() },
        };
      }
      case "checkpoint.rename": {
        const entry = this.#find(data);
        entry.name = required(data, "name");
        return { type: "checkpoint.renamed", data: { checkpointId: entry.id, name: entry.name } };
      }
      case "checkpoint.delete": {
        const entry = this.#find(data);
        this.checkpoints.splice(this.checkpoints.indexOf(entry), 1);
        return { type: "checkpoint.deleted", data: { checkpointId: entry.id } };
      }
    }
  }
}

/** Scopes a reply to the request's workspace and runtime session. */
function scoped(reply: GatewayFrame, request: JsonObject): GatewayFrame {
  const scope: JsonObject = {};
  for (const key of ["workspaceId", "targetSession"]) {
    if (typeof request[key] === "string") scope[key] = request[key];
  }
  return { ...reply, data: { ...scope, ...(isObject(reply.data) ? reply.data : {}) } };
}

/** Answers the checkpoint requests on the socket they came on; returns the book. */
export function installCheckpoints(gateway: FakeGateway): CheckpointBook {
  const book = new CheckpointBook();
  for (const type of CHECKPOINT_REQUESTS) {
    gateway.script({
      match: { type },
      reply: (frame: GatewayFrame): OutgoingFrame[] => {
        const data = isObject(frame.data) ? frame.data : {};
        try {
          return [scoped(book.answer(type, data), data)];
        } catch (error) {
          if (!(error instanceof CheckpointError)) throw error;
          return [{ type: "checkpoint.error", data: { message: error.message } }];
        }
      },
    });
  }
  return book;
}
