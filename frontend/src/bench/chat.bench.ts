// Speed of the chat's hot paths on large inputs: `npx vitest bench --root frontend --run chat`.
// Targets: at least 2,000 chunk appends per second with 10,000 items in the timeline, and
// under 100 ms to strip 1 MB of reply text, whether well-formed or full of unclosed tags.
import { bench, describe } from "vitest";
import { pageAtomStore } from "../atoms/atom-store";
import { startStreamAtom } from "../atoms/streaming-atoms";
import { dispatchWsEvent } from "../gateway/dispatch";
import { gatewayWiring, installGatewayWiring } from "../gateway/wiring";
import { stripQuorMarkers } from "../lib/response-markers";
import { useTimelineStore } from "../stores/timeline-store";

const ONE_MB = 1024 * 1024;

// The app's own wiring, so relayed chunks reach the chat's handlers.
installGatewayWiring(gatewayWiring());

function fillTimeline(count: number): void {
  const timeline = useTimelineStore.getState();
  timeline.reset();
  for (let i = 0; i < count - 1; i += 1) {
    if (i % 2 === 0) timeline.appendUserText({ id: `u${String(i)}`, content: "a question" });
    else timeline.appendAssistantText({ id: `a${String(i)}`, content: "an answer ".repeat(20) });
  }
  timeline.beginStream({ id: "streaming" });
}

describe("timeline of 10,000 items", () => {
  bench(
    "append one chunk to the streaming reply",
    () => {
      useTimelineStore.getState().appendChunk("streaming", "token ");
    },
    { setup: () => fillTimeline(10_000), time: 2_000 },
  );
  const token = {
    kind: "message",
    data: { type: "stream_token", data: { messageId: "streaming", text: "token " } },
  };
  bench(
    "one stream_token through the gateway dispatch (cell and timeline)",
    () => {
      dispatchWsEvent(token, pageAtomStore);
    },
    {
      setup: () => {
        fillTimeline(10_000);
        pageAtomStore.set(startStreamAtom, { id: "streaming" });
      },
      time: 2_000,
    },
  );
});

function repeatTo(piece: string, bytes: number): string {
  return piece.repeat(Math.ceil(bytes / piece.length)).slice(0, bytes);
}

const REPLY = repeatTo(
  'Prose with `code` and [links](x). [QUOR_SKILL_ACTIVATE slug="pdf-tools"]\nWhy\n[/QUOR_SKILL_ACTIVATE]\n' +
    "```\n[QUOR_TDD]kept in code[/QUOR_TDD]\n```\n[QUOR_VERIFICATION]checked[/QUOR_VERIFICATION]\n",
  ONE_MB,
);
const UNCLOSED = repeatTo("[QUOR_TDD]x [QUOR_BRAINSTORM_Q] [T1] ", ONE_MB);
const UNCLOSED_ATTRIBUTES = repeatTo('[QUOR_TDD a="', ONE_MB);

describe("stripping 1 MB of reply text", () => {
  bench("markers in prose and code", () => {
    stripQuorMarkers(REPLY);
  });
  bench("unclosed tags", () => {
    stripQuorMarkers(UNCLOSED);
  });
  bench("unterminated attributes", () => {
    stripQuorMarkers(UNCLOSED_ATTRIBUTES);
  });
});
