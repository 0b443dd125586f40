// The page's real root over the real bridge, signed in as a test user with the folder named in
// the address (?workspace=) open, its gateway the fake one named there (?gateway=): what the
// chat's end-to-end checks drive. The chat stores, the chat's send function and the classifier
// tables run in this engine are offered to the checks on window.__e2e.
import { sendChatTurn } from "../../src/gateway/chat/send-turn";
import { useConductorStore, type ConductorPreferences } from "../../src/stores/conductor-store";
import { useSessionStore } from "../../src/stores/session-store";
import type { TimelineItem } from "../../src/lib/timeline-types";
import { useTimelineStore } from "../../src/stores/timeline-store";
import { classifierReport } from "./classifier-report";
import type {} from "./setup";
import { renderWithGatewayAndWorkspace } from "./native-signed-in";

function start(): void {
  renderWithGatewayAndWorkspace();
  window.__e2e = {
    runtimeSessionId: () => useSessionStore.getState().runtimeSessionId,
    messages: () => useSessionStore.getState().messages,
    conversations: () => useSessionStore.getState().conversations,
    timeline: () => useTimelineStore.getState().timeline,
    conversationId: () => useSessionStore.getState().conversationId,
    // The chat's send function, as the input bar will call it.
    send: (text: string) => sendChatTurn(text),
    classifiers: classifierReport,
    // The page reads the conductor's preferences with its own request, which the window's
    // policy lets reach only the gateway it was built for: the check sets them instead.
    conductor: (patch: Partial<ConductorPreferences>) =>
      useConductorStore.getState().setPreferences(patch),
    // Items of every kind the chat view draws, added after the conversation for its pictures.
    showItems: (items: TimelineItem[]) =>
      useTimelineStore.setState({ timeline: [...useTimelineStore.getState().timeline, ...items] }),
  };
}

start();
