// The desktop's own security policy, applied before the core is asked: paths that name
// credentials and commands that reach for them, pipe downloads into a shell or wreck the
// machine. The core keeps its own, stricter rules; these refuse early and say why.

/** Protected paths, tested in this order; a reason quotes the pattern that matched. */
export const FILE_DENY_PATTERNS: readonly RegExp[] = [
  /\.env$/i,
  /\.env\./i,
  /id_rsa$/i,
  /id_ed25519$/i,
  /\.pem$/i,
  /\.key$/i,
  /\.pfx$/i,
  /\.p12$/i,
  /config\/secrets/i,
  /\.git\/config$/i,
  /\.npmrc$/i,
  /\.pypirc$/i,
  /\.aws\/credentials$/i,
  /\.ssh\/config$/i,
  /\.gnupg\/.*\.key$/i,
  /password/i,
  /secret/i,
  /token/i,
];

export const COMMAND_SENSITIVE_PATH_PATTERNS: readonly RegExp[] = [
  /\.env(?:$|[\s./\\])/i,
  /(?:^|[\s"'`=])\.ssh[\\/]/i,
  /(?:^|[\\/])id_(?:rsa|ed25519|ecdsa)(?:$|[\s"'`])/i,
  /(?:^|[\s"'`=])\.aws[\\/]credentials(?:$|[\s"'`])/i,
  /(?:^|[\s"'`=])\.npmrc(?:$|[\s"'`])/i,
  /(?:^|[\s"'`=])\.pypirc(?:$|[\s"'`])/i,
  /\.(?:pem|key|pfx|p12)(?:$|[\s"'`])/i,
];

export const COMMAND_NETWORK_EXECUTION_PATTERNS: readonly RegExp[] = [
  /\b(?:curl|wget)\b.*\|\s*(?:bash|sh|zsh|powershell|pwsh)\b/i,
  /\b(?:nc|netcat|ncat)\b.*(?:<|--send-only)/i,
];

export const COMMAND_DESTRUCTIVE_PATTERNS: readonly RegExp[] = [
  /\brm\s+-(?:[a-z]*r[a-z]*f|[a-z]*f[a-z]*r)\s+(?:\/|~|\$HOME|\*|\.)(?:\s|$)/i,
  /\brm\s+--(?:recursive|force)\b.*(?:\/|~|\$HOME|\*|\.)(?:\s|$)/i,
  /\bgit\s+reset\s+--hard\b/i,
  /\bgit\s+clean\s+-[a-z]*[fxd][a-z]*\b/i,
  /\b(?:shutdown|reboot|poweroff|halt)\b/i,
  /\b(?:mkfs|fdisk|parted)\b/i,
  /\bdd\s+.*\bof=\/dev\//i,
  /\bchmod\s+-?R?\s*(?:777|000)\s+(?:\/|~|\$HOME|\.|\*)/i,
  /\bchown\s+-?R\b.*(?:\/|~|\$HOME|\.|\*)/i,
  /\b(?:del|erase)\s+\/[a-z]*[fsq][a-z]*\s+(?:c:|%USERPROFILE%|\.|\*)/i,
];

/** Back-slashes as slashes, runs of slashes as one, outer white space trimmed. */
export function normalizeForPolicy(value: string): string {
  return value.replace(/\\/g, "/").replace(/\/+/g, "/").trim();
}

function firstMatch(patterns: readonly RegExp[], text: string): RegExp | undefined {
  return patterns.find((pattern) => pattern.test(text));
}

/** Why a path may not be handed to a tool, or null. */
export function getSensitivePathReason(path: string): string | null {
  const normalized = normalizeForPolicy(path);
  if (normalized === "" || normalized === ".") return null;
  const pattern = firstMatch(FILE_DENY_PATTERNS, normalized);
  return pattern === undefined ? null : `path matches protected pattern ${String(pattern)}`;
}

const COMMAND_RULES: readonly [readonly RegExp[], string][] = [
  [COMMAND_SENSITIVE_PATH_PATTERNS, "command references protected credential path"],
  [COMMAND_NETWORK_EXECUTION_PATTERNS, "command matches high-risk network execution pattern"],
  [COMMAND_DESTRUCTIVE_PATTERNS, "command matches destructive local-system pattern"],
];

/** Why a shell command may not run, or null; the first matching list decides. */
export function getSensitiveCommandReason(command: string): string | null {
  const normalized = normalizeForPolicy(command);
  if (normalized === "") return null;
  for (const [patterns, reason] of COMMAND_RULES) {
    const pattern = firstMatch(patterns, normalized);
    if (pattern !== undefined) return `${reason} ${String(pattern)}`;
  }
  return null;
}
