// The id of a scanned TODO item: the same file and line always give the same id, and no two
// items of a scan share one. Cutting the encoded text short would give every item of a
// workspace under a long common folder path the same id, so the whole text is encoded.

const encoder = new TextEncoder();
/** Any UTF-16 unit past ASCII, surrogate halves included. */
const NON_ASCII = /[\u0080-\uffff]/;

/**
 * The text's UTF-8 bytes as a string of one character per byte, which is what btoa encodes.
 * ASCII text is its own UTF-8; a scan's paths nearly always are, and skipping the encoder for
 * them keeps a scan of thousands of items from spending most of its time here.
 */
function utf8Bytes(text: string): string {
  return NON_ASCII.test(text) ? String.fromCharCode(...encoder.encode(text)) : text;
}

/** Standard Base64 of the UTF-8 bytes of "<fileUri>:<line>". */
export function todoItemId(fileUri: string, line: number): string {
  return btoa(utf8Bytes(`${fileUri}:${line}`));
}
