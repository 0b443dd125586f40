// The state of a provider sign-in: proof that a callback belongs to a flow this app started.
// Started flows are remembered in "prefs.json" until they end, so a callback that launches
// the app (after the app that started the flow was closed) can still be matched; any other
// callback is ignored.
import { openPrefs } from "../prefs-file";

/** How long a started sign-in may take before it fails. */
export const OAUTH_TIMEOUT_MS = 300_000;

const PENDING_KEY = "auth.oauth.pendingStates";

function base64Url(bytes: Uint8Array): string {
  const binary = String.fromCharCode(...bytes);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** The current time in milliseconds, "-", then 32 random bytes in Base64url without padding. */
export function createOAuthState(now = Date.now()): string {
  const bytes = new Uint8Array(32);
  crypto.getRandomValues(bytes);
  return `${now}-${base64Url(bytes)}`;
}

/** When a state was made, by its leading time; NaN when it carries none. */
function stateTime(state: string): number {
  const match = /^(\d+)-/.exec(state);
  return match === null ? Number.NaN : Number(match[1]);
}

function isFresh(state: string, now: number): boolean {
  const age = now - stateTime(state);
  return age >= 0 && age <= OAUTH_TIMEOUT_MS;
}

function pendingStates(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry) => typeof entry === "string") : [];
}

async function updatePending(change: (states: string[]) => string[]): Promise<void> {
  const prefs = await openPrefs();
  const now = Date.now();
  const next = change(pendingStates(prefs.get(PENDING_KEY))).filter((s) => isFresh(s, now));
  if (next.length === 0) prefs.delete(PENDING_KEY);
  else prefs.set(PENDING_KEY, next);
  await prefs.save();
}

/** Remembers a started flow's state until it ends. */
export function rememberOAuthState(state: string): Promise<void> {
  return updatePending((states) => [...states.filter((s) => s !== state), state]);
}

/** Forgets a state once its flow ended, whatever the outcome. */
export function forgetOAuthState(state: string): Promise<void> {
  return updatePending((states) => states.filter((s) => s !== state));
}

/** True when the state belongs to a flow this app started and that has not yet timed out. */
export async function isKnownOAuthState(state: string): Promise<boolean> {
  const prefs = await openPrefs();
  return pendingStates(prefs.get(PENDING_KEY)).includes(state) && isFresh(state, Date.now());
}
