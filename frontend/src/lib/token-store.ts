// Where the refresh token lives on the page: only in memory, and only outside the desktop
// shell (inside it the core keeps it in the keychain). Also removes what older builds stored.
import { openVault } from "./native/vault";
import { openPrefs } from "./prefs-file";

let refreshToken: string | null = null;

export function saveRefreshToken(token: string): void {
  refreshToken = token;
}

export function loadRefreshToken(): string | null {
  return refreshToken;
}

export function clearRefreshToken(): void {
  refreshToken = null;
}

const LEGACY_VAULT_FILE = "vault.stronghold";
const LEGACY_VAULT_CLIENT = "quorvantel-desktop-v1";

async function removeLegacyVaultToken(seed: string): Promise<void> {
  const vault = await openVault(LEGACY_VAULT_FILE, seed);
  const client = await vault
    .loadClient(LEGACY_VAULT_CLIENT)
    .catch(() => vault.createClient(LEGACY_VAULT_CLIENT));
  await client.removeRecord("refreshToken");
  await vault.save();
}

/**
 * Removes the tokens an older build kept: the refresh token in its vault (any vault failure is
 * ignored: a damaged or emptied vault holds nothing to remove) and the plain keys of
 * "prefs.json" (a failure to rewrite that file is passed on).
 */
export async function clearLegacyDesktopTokenArtifacts(): Promise<void> {
  const prefs = await openPrefs();
  const seed = prefs.get("strongholdSeed");
  if (typeof seed === "string" && seed !== "") {
    // Clean-up of an old install: a vault that cannot be opened has no token to remove either.
    await removeLegacyVaultToken(seed).catch(() => undefined);
  }
  if (prefs.has("accessToken") || prefs.has("strongholdSeed")) {
    prefs.delete("accessToken");
    prefs.delete("strongholdSeed");
    await prefs.save();
  }
  clearRefreshToken();
}
