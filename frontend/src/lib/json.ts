// Reading JSON of unknown shape (store files, the release manifest) safely.

/** A JSON object: not null and not an array. */
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * `{ [key]: value }` when the value is there, else an empty object: spread into a record so an
 * absent optional field stays absent instead of becoming a key with no value.
 */
export function optionalField<K extends string, V>(
  key: K,
  value: V | null | undefined,
): Partial<Record<K, V>> {
  return value === null || value === undefined ? {} : ({ [key]: value } as Record<K, V>);
}
