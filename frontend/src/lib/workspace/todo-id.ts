// The id of a scanned TODO item: the same file and line always give the same id, and no two
// items of a scan share one. Cutting the encoded text short would give every item of a
// workspace under a long common folder path the same id, so the whole text is encoded.

const encoder = new TextEncoder();

/** Standard Base64 of the UTF-8 bytes of "<fileUri>:<line>". */
export function todoItemId(fileUri: string, line: number): string {
  return btoa(String.fromCharCode(...encoder.encode(`${fileUri}:${line}`)));
}
