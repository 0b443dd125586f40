// Dates as the views show them.

/** The date (no time) in the user's locale; the fallback for an empty or unparsable input. */
export function formatDateSafe(
  input: string | number | Date | null | undefined,
  fallback = "unknown",
): string {
  if (input === null || input === undefined || input === "") return fallback;
  const date = input instanceof Date ? input : new Date(input);
  return Number.isNaN(date.getTime()) ? fallback : date.toLocaleDateString();
}
