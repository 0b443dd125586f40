// Which records the operations views count for the open conversation.

/** The records of the conversation; a null conversation matches records without one. */
export function inConversation<T extends { conversationId: string | null }>(
  records: readonly T[],
  conversationId: string | null,
): T[] {
  return records.filter((record) => record.conversationId === conversationId);
}
