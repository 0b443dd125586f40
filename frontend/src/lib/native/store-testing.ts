// A test double of the shell's store files, on top of the bridge's test double.
import { forgetStoreHandlesForTests } from "./store";
import type { NativeDouble } from "./testing";

export interface StoreDouble {
  /** The files as last saved, by name. */
  readonly files: Map<string, Record<string, unknown>>;
  /** Every save in order: the file name and the whole contents written. */
  readonly saves: { path: string; contents: Record<string, unknown> }[];
  /** Makes loads (or saves) of a file fail with a text until set back to undefined. */
  failLoad: string | undefined;
  failSave: string | undefined;
}

/** Answers the store commands of a bridge double from in-memory files. */
export function installStoreDouble(
  double: NativeDouble,
  initial: Record<string, Record<string, unknown>> = {},
): StoreDouble {
  forgetStoreHandlesForTests();
  const store: StoreDouble = {
    files: new Map(Object.entries(structuredClone(initial))),
    saves: [],
    failLoad: undefined,
    failSave: undefined,
  };
  double.handle("plugin:store|load", (args) => {
    const path = String(args.path);
    if (store.failLoad === path) throw new Error(`failed to read ${path}`);
    return store.files.get(path) ?? {};
  });
  double.handle("plugin:store|save", (args) => {
    const path = String(args.path);
    if (store.failSave === path) throw new Error(`failed to write ${path}`);
    const contents = args.contents as Record<string, unknown>;
    store.saves.push({ path, contents });
    store.files.set(path, contents);
    return null;
  });
  return store;
}
