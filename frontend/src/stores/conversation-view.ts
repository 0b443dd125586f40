// Emptying the chat's visible history (the timeline and the activity feed) when the sidebar
// starts a new chat or deletes the one shown; both clear through their reset slots.
import { resetSlots } from "./runtime-reset";

export function resetConversationView(): void {
  resetSlots(["timeline", "activity"]);
}
