// The chat's word matching works on English and Turkish text. Turkish rules turn capital I into
// dotless ı, which would make "DO IT" or "Implement" miss their English list entries, so a text
// is matched in both its Turkish and its plain lower-cased form.

export function turkishLowerCase(text: string): string {
  return text.replace(/İ/g, "i").replace(/I/g, "ı").toLowerCase();
}

export function plainLowerCase(text: string): string {
  return text.replace(/İ/g, "i").toLowerCase();
}

/** The text's lower-cased forms to match against: Turkish first, then plain when it differs. */
export function lowerCaseForms(text: string): string[] {
  const turkish = turkishLowerCase(text);
  const plain = plainLowerCase(text);
  return turkish === plain ? [turkish] : [turkish, plain];
}
