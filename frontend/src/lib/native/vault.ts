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
