// The page side of the shell's "store" plugin: JSON key-value files ("prefs.json",
// "updates.json") in the application's data folder. A file is loaded once per page and kept in
// memory; get, set and delete act on that copy and save writes the whole file.
//
// Native commands called (arguments are one JSON object):
//   "plugin:store|load" {path: "<file name>"}
//       -> the file's contents as a JSON object; {} when the file does not exist yet.
//          Rejects with an error text when the file cannot be read or is not a JSON object.
//   "plugin:store|save" {path: "<file name>", contents: {<key>: <JSON value>, ...}}
//       -> null once the whole file has been replaced atomically (temporary file + rename),
//          so a crash mid-save leaves the previous file intact.
//
// Saves of one file never overlap: while one is in flight, further saves collapse into a
// single follow-up save that carries the contents current when it starts (latest wins).
import { invoke } from "./core";

export class StoreFile {
  readonly path: string;
  readonly #values: Map<string, unknown>;
  #inFlight: Promise<void> | undefined;
  #queued: Promise<void> | undefined;

  constructor(path: string, contents: Record<string, unknown>) {
    this.path = path;
    this.#values = new Map(Object.entries(contents));
  }

  /** The value of a key, or undefined when the file has none. */
  get(key: string): unknown {
    return this.#values.get(key);
  }

  has(key: string): boolean {
    return this.#values.has(key);
  }

  set(key: string, value: unknown): void {
    this.#values.set(key, value);
  }

  delete(key: string): void {
    this.#values.delete(key);
  }

  /** Writes the whole file; resolves once a save carrying every change made so far is done. */
  save(): Promise<void> {
    if (this.#queued !== undefined) return this.#queued;
    if (this.#inFlight === undefined) return this.#start();
    const settle = () => undefined;
    this.#queued = this.#inFlight.then(settle, settle).then(() => {
      this.#queued = undefined;
      return this.#start();
    });
    return this.#queued;
  }

  #start(): Promise<void> {
    const contents = Object.fromEntries(this.#values);
    const save = invoke("plugin:store|save", { path: this.path, contents }).then(() => undefined);
    this.#inFlight = save;
    const clear = () => {
      if (this.#inFlight === save) this.#inFlight = undefined;
    };
    save.then(clear, clear);
    return save;
  }
}

const handles = new Map<string, Promise<StoreFile>>();

// The bridge sits below lib/ and keeps its own check of the file's shape.
function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

async function loadStore(path: string): Promise<StoreFile> {
  const contents = await invoke("plugin:store|load", { path });
  if (contents !== null && !isJsonObject(contents)) {
    throw new Error(`store file ${path} is not a JSON object`);
  }
  return new StoreFile(path, contents ?? {});
}

/**
 * The page's one handle of a store file, loaded on first use. A failed load is not kept: the
 * next open tries again, and nothing is ever saved over a file that could not be read.
 */
export function openStore(path: string): Promise<StoreFile> {
  let handle = handles.get(path);
  if (handle === undefined) {
    handle = loadStore(path);
    handles.set(path, handle);
    handle.catch(() => handles.delete(path));
  }
  return handle;
}

/**
 * Sets one key of a store file and saves it, in the background: a failed load or save leaves
 * the file as it was, and the caller's in-memory state stays authoritative.
 */
export function saveKeyInBackground(path: string, key: string, value: unknown): void {
  const write = async () => {
    const file = await openStore(path);
    file.set(key, value);
    await file.save();
  };
  write().catch((error: unknown) => console.warn(`saving ${key} to ${path} failed`, error));
}

/** Forgets every loaded handle (tests only: each test starts with unread files). */
export function forgetStoreHandlesForTests(): void {
  handles.clear();
}
