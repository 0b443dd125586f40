// Model ids people commonly type for a model whose catalogue id is spelt differently.

/** Trimmed, lower-cased, runs of white space or underscores as one hyphen, no double hyphens. */
export function modelLookupToken(model: string): string {
  return model
    .trim()
    .toLowerCase()
    .replace(/[\s_]+/g, "-")
    .replace(/-{2,}/g, "-");
}

/** Keyed by lookup token. */
export const COMMON_BYOK_MODEL_ALIASES: Readonly<Record<string, string>> = {
  "claude-4.7-opus": "claude-opus-4-7",
  "claude-opus-4.7": "claude-opus-4-7",
  "claude-4.6-opus": "claude-opus-4-6",
  "claude-opus-4.6": "claude-opus-4-6",
  "claude-4.6-sonnet": "claude-sonnet-4-6",
  "claude-sonnet-4.6": "claude-sonnet-4-6",
  "claude-4.5-opus": "claude-opus-4-5-20251101",
  "claude-opus-4.5": "claude-opus-4-5-20251101",
  "claude-4.5-sonnet": "claude-sonnet-4-5-20250929",
  "claude-sonnet-4.5": "claude-sonnet-4-5-20250929",
  "claude-4.5-haiku": "claude-haiku-4-5-20251001",
  "claude-haiku-4.5": "claude-haiku-4-5-20251001",
  "claude-4-opus": "claude-opus-4-20250514",
  "claude-opus-4": "claude-opus-4-20250514",
  "claude-4-sonnet": "claude-sonnet-4-20250514",
  "claude-sonnet-4": "claude-sonnet-4-20250514",
  "gemini-3.1-flash": "gemini-3.1-flash-lite",
  "glm-4": "glm-4.6",
  "glm-4-air": "glm-4.5-air",
  "glm-4-flash": "glm-4.5-air",
  "glm-3-turbo": "glm-4.5-air",
};

export function aliasOf(model: string): string | undefined {
  const token = modelLookupToken(model);
  return Object.hasOwn(COMMON_BYOK_MODEL_ALIASES, token)
    ? COMMON_BYOK_MODEL_ALIASES[token]
    : undefined;
}
