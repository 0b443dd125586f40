const SENTENCE_LIMIT = 80;

/** The first sentence of release notes, cut to 80 characters. */
export function firstSentence(notes: string): string {
  const sentence = notes.trim().split(/(?<=[.!?])\s+/)[0] ?? "";
  return sentence.length > SENTENCE_LIMIT ? `${sentence.slice(0, SENTENCE_LIMIT - 1)}…` : sentence;
}

/** A publication date as month name, day and year in the web view's locale. */
export function formatReleaseDate(pubDate: string): string {
  return new Date(pubDate).toLocaleDateString(undefined, {
    month: "long",
    day: "numeric",
    year: "numeric",
  });
}
