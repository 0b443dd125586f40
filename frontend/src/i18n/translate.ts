// A catalogue descriptor resolved in the language active at the moment of the call, so texts
// built outside React follow a change of language at their next use.
import type { MessageDescriptor } from "@lingui/core";
import { i18n } from "./catalog";

export function translate(descriptor: MessageDescriptor, values?: Record<string, unknown>): string {
  const described = descriptor.message === undefined ? {} : { message: descriptor.message };
  return i18n._(descriptor.id, values, described);
}
