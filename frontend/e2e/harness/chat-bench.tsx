// The chat list on its own, for the benchmark: a long conversation opened at once, and a reply
// streaming into it while the rows that ran are counted.
import { trackRenders } from "./render-tracker";
import { I18nProvider } from "@lingui/react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { Message } from "../../src/components/Message/Message";
import { MessageList } from "../../src/components/MessageList/MessageList";
import { i18n } from "../../src/i18n/catalog";
import type { TimelineItem } from "../../src/lib/timeline-types";
import { useTimelineStore } from "../../src/stores/timeline-store";
import type { ChatViewBench } from "./setup";
import { mountPage } from "./signed-in";

const FENCE = "```";

function conversation(count: number): TimelineItem[] {
  return Array.from({ length: count }, (_, at): TimelineItem => {
    const ts = 1_700_000_000_000 + at * 1000;
    if (at % 2 === 0) {
      return {
        kind: "user-text",
        id: `u${at}`,
        ts,
        content: `Question ${at}: how does part ${at} work?`,
      };
    }
    return {
      kind: "assistant-text",
      id: `a${at}`,
      ts,
      streaming: false,
      content: `## Part ${at}\n\nIt reads the **input**, checks it and writes \`out-${at}\`.\n\n${FENCE}ts\nexport const part${at} = (input: string) => input.trim();\n${FENCE}\n\n- first step\n- second step`,
      routing: { surfaceMode: "chat", executionRoute: "FAST" },
    };
  });
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(null)));

// The rows translate their texts, as inside the page's providers.
const list = (
  <I18nProvider i18n={i18n}>
    <MessageList />
  </I18nProvider>
);

const place = document.createElement("div");
place.style.cssText = "height: 720px; width: 900px; display: flex; flex-direction: column;";

const bench: ChatViewBench = {
  async open(count) {
    useTimelineStore.getState().reset();
    useTimelineStore.setState({ timeline: conversation(count) });
    const root = createRoot(place);
    const start = performance.now();
    flushSync(() => root.render(list));
    place.getBoundingClientRect();
    const drawn = performance.now() - start;
    await nextFrame();
    await nextFrame();
    const settled = performance.now() - start;
    const rows = place.querySelectorAll("[data-item-id]").length;
    root.unmount();
    return { drawn, settled, rows };
  },
  async stream(count, tokens, perSecond) {
    useTimelineStore.getState().reset();
    useTimelineStore.setState({ timeline: conversation(count) });
    const root = createRoot(place);
    flushSync(() => root.render(list));
    await nextFrame();
    const timeline = useTimelineStore.getState();
    timeline.beginStream({ id: "streaming" });
    await nextFrame();
    const others = new Set<string>();
    let streamingRenders = 0;
    const times: number[] = [];
    trackRenders((Message as unknown as { type: unknown }).type, (ids) => {
      for (const id of ids) {
        if (id === "streaming") streamingRenders += 1;
        else others.add(id);
      }
    });
    for (let token = 0; token < tokens; token += 1) {
      const start = performance.now();
      flushSync(() => timeline.appendChunk("streaming", `word${token} `));
      times.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 1000 / perSecond));
    }
    trackRenders(null, null);
    root.unmount();
    return { times, streamingRenders, otherRows: [...others] };
  },
};

document.body.appendChild(place);
window.__chatBench = bench;
mountPage(<></>);
window.__e2e = {};
