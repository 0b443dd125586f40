// GitHub connect: links a GitHub account to the signed-in user through the system browser, and
// the gateway calls for the link's status and the repositories it can see. These calls are the
// page's own requests, also inside the desktop shell.
import { GATEWAY_HTTP, PRODUCTION_GATEWAY_HOST } from "../config/build-constants";
import { useAuthStore } from "../stores/auth-store";
import { gatewayUrl } from "../lib/api/page-request";
import { isObject } from "../lib/json";
import { isDesktopShell } from "../lib/native";
import { browserRoundTrip, parseAppLink, withCause } from "../lib/oauth/browser-round-trip";
import { OAUTH_TIMEOUT_MS } from "../lib/oauth/oauth-state";
import { errorMessage } from "../lib/failure-text";

export interface GitHubConnectionStatus {
  connected: boolean;
  login: string | null;
  repoCount: number;
}

export interface GitHubRepoSummary {
  id: string;
  githubRepoId: number;
  fullName: string;
  name: string;
  defaultBranch: string;
  language?: string | null;
  isPrivate: boolean;
  htmlUrl: string;
  cloneUrl: string;
  isActive?: boolean;
  updatedAt?: string;
}

export interface GitHubConnectStart {
  url: string;
  state: string;
  source?: string;
}

export interface GitHubConnectCallback {
  status: "connected" | "error";
  state: string;
  login?: string | null;
  message?: string;
}

const GITHUB_HOST = "github.com";

function errorText(body: unknown, status: number): string {
  if (isObject(body) && isObject(body.error) && typeof body.error.message === "string") {
    return body.error.message;
  }
  if (isObject(body) && typeof body.message === "string") return body.message;
  if (typeof body === "string" && body !== "") return body;
  return `HTTP ${status}`;
}

async function githubCall(path: string): Promise<unknown> {
  const token = useAuthStore.getState().accessToken;
  if (!token) throw new Error("Sign in before loading GitHub repositories.");
  const url = gatewayUrl(GATEWAY_HTTP, path);
  let response: Response;
  try {
    response = await fetch(url, { headers: { Authorization: `Bearer ${token}` } });
  } catch (error) {
    const text = errorMessage(error);
    throw new Error(
      `Could not reach Gateway at ${url}. ${text}. Check your internet connection or whether ${PRODUCTION_GATEWAY_HOST} is reachable.`,
      { cause: error },
    );
  }
  const text = await response.text();
  let body: unknown = text;
  try {
    body = JSON.parse(text) as unknown;
  } catch {
    // Not JSON: the text itself is the body.
  }
  if (!response.ok) throw new Error(errorText(body, response.status));
  return isObject(body) && body.success === true ? body.data : body;
}

export async function fetchGitHubConnectionStatus(): Promise<GitHubConnectionStatus> {
  return (await githubCall("/api/github/status")) as GitHubConnectionStatus;
}

export async function fetchAvailableGitHubRepos(): Promise<GitHubRepoSummary[]> {
  const repos = await githubCall("/api/github/repos/available");
  if (!Array.isArray(repos)) return [];
  return (repos as GitHubRepoSummary[]).map((repo) =>
    repo.id ? repo : { ...repo, id: `github-${repo.githubRepoId}` },
  );
}

export async function fetchGitHubConnectStart(): Promise<GitHubConnectStart> {
  const start = await githubCall("/api/github/connect?source=desktop");
  const record = isObject(start) ? start : {};
  if (typeof record.url !== "string" || record.url === "") {
    throw new Error("Gateway did not return a GitHub connect URL.");
  }
  if (typeof record.state !== "string" || record.state === "") {
    throw new Error("Gateway did not return a GitHub connect state.");
  }
  let parsed: URL | undefined;
  try {
    parsed = new URL(record.url);
  } catch {
    // A record without a usable address is left out below.
    parsed = undefined;
  }
  if (parsed?.hostname === GITHUB_HOST && !parsed.searchParams.has("client_id")) {
    throw new Error("GitHub connect is not configured on the server.");
  }
  return record as unknown as GitHubConnectStart;
}

/** The connect callback a URL carries: "github-connect" as host or path, a status and a state. */
export function parseGitHubConnectCallback(text: string): GitHubConnectCallback | undefined {
  const url = parseAppLink(text);
  if (url === undefined) return undefined;
  if (url.hostname !== "github-connect" && url.pathname !== "/github-connect") return undefined;
  const status = url.searchParams.get("status");
  const state = url.searchParams.get("state") ?? "";
  if ((status !== "connected" && status !== "error") || state === "") return undefined;
  const login = url.searchParams.get("login");
  const message = url.searchParams.get("message");
  return {
    status,
    state,
    ...(login === null ? {} : { login }),
    ...(message === null ? {} : { message }),
  };
}

/** Links a GitHub account through the browser; answers the callback of a completed link. */
export async function connectGitHubAccount(): Promise<GitHubConnectCallback> {
  const start = await fetchGitHubConnectStart();
  if (!isDesktopShell()) {
    window.open(start.url, "_blank", "noopener,noreferrer");
    return { status: "connected", state: start.state, login: null };
  }
  const callback = await browserRoundTrip({
    url: start.url,
    match: (url) => {
      const found = parseGitHubConnectCallback(url);
      return found?.state === start.state ? found : undefined;
    },
    timeoutMs: OAUTH_TIMEOUT_MS,
    timeoutError: () => new Error("GitHub connect timed out. Please try again."),
    listenerError: (cause) =>
      new Error(withCause("Could not register GitHub callback listener", cause)),
    openError: (cause) =>
      new Error(withCause("Could not open GitHub connect in the browser", cause)),
  });
  if (callback.status === "error") {
    const message = callback.message ?? "";
    throw new Error(message === "" ? "GitHub connect failed." : message);
  }
  return callback;
}
