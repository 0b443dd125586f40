// The page side of the shell's "vault" plugin: encrypted vault files in the application's local
// data folder. The page only opens a legacy vault to remove an old record from it.
//
// Native commands called (arguments are one JSON object; each answers null or rejects with an
// error text):
//   "plugin:vault|initialize" {snapshotPath: "<file name>", password}: opens the vault (a
//       missing file is an empty vault); rejects on a wrong password or a damaged file.
//   "plugin:vault|load_client" / "plugin:vault|create_client" {snapshotPath, client}
//   "plugin:vault|remove_store_record" {snapshotPath, client, key}
//   "plugin:vault|save" {snapshotPath}: replaces the file atomically.
import { invoke } from "./core";

/** A client of an open vault: a named set of records. */
export interface VaultClient {
  /** Removes the record if there is one; nothing is written until the vault is saved. */
  removeRecord(key: string): Promise<void>;
}

/** An encrypted vault file of the app, opened with its password. */
export interface Vault {
  /** The client of that name; rejects when the vault has none. */
  loadClient(name: string): Promise<VaultClient>;
  /** Adds an empty client; rejects when one of that name exists. */
  createClient(name: string): Promise<VaultClient>;
  /** Writes the vault back to its file. */
  save(): Promise<void>;
}

/**
 * Opens the vault file of that name in the app's local data folder (a file name, not a path);
 * a missing file is an empty vault. Rejects when the password is wrong or the file is not a
 * vault of this app.
 */
export async function openVault(fileName: string, password: string): Promise<Vault> {
  const snapshotPath = fileName;
  await invoke("plugin:vault|initialize", { snapshotPath, password });
  const client = (name: string): VaultClient => ({
    removeRecord: async (key) => {
      await invoke("plugin:vault|remove_store_record", { snapshotPath, client: name, key });
    },
  });
  return {
    loadClient: async (name) => {
      await invoke("plugin:vault|load_client", { snapshotPath, client: name });
      return client(name);
    },
    createClient: async (name) => {
      await invoke("plugin:vault|create_client", { snapshotPath, client: name });
      return client(name);
    },
    save: async () => {
      await invoke("plugin:vault|save", { snapshotPath });
    },
  };
}
