// The text a view shows for a failed action: the error's own message, or its fallback.

/** An error's own message, or the fallback when it has none. */
export function failureText(error: unknown, fallback: string): string {
  const message =
    error instanceof Error ? error.message : typeof error === "string" ? error : undefined;
  return message !== undefined && message !== "" ? message : fallback;
}

/** An error's own message, or its text when something other than an Error was thrown. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
