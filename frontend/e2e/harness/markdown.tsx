// The reply view on its own: a reply showing every kind of block (with a workspace open, so
// code blocks offer apply), and the measurements the Markdown benchmark takes in the browser.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { MarkdownRenderer } from "../../src/components/MarkdownRenderer/MarkdownRenderer";
import { computeLineDiff } from "../../src/lib/line-diff";
import { useSessionStore } from "../../src/stores/session-store";
import { generatedReply, SHOWCASE_REPLY } from "./markdown-replies";
import type { MarkdownBench } from "./setup";
import { mountPage } from "./signed-in";

const benchPlace = document.body.appendChild(document.createElement("div"));

/** Times drawing each text in turn into one root, each drawn and laid out before the next. */
function timeDraws(texts: string[]): number[] {
  const root = createRoot(benchPlace);
  const times = texts.map((text) => {
    const start = performance.now();
    flushSync(() => root.render(<MarkdownRenderer>{text}</MarkdownRenderer>));
    // Reading a size makes the browser lay the reply out now.
    benchPlace.getBoundingClientRect();
    return performance.now() - start;
  });
  root.unmount();
  return times;
}

const bench: MarkdownBench = {
  render: (size) => timeDraws([generatedReply(size)])[0] ?? Number.NaN,
  renderWhole(size) {
    const observer = Object.getOwnPropertyDescriptor(window, "IntersectionObserver");
    Reflect.deleteProperty(window, "IntersectionObserver");
    try {
      return bench.render(size);
    } finally {
      if (observer !== undefined) Object.defineProperty(window, "IntersectionObserver", observer);
    }
  },
  stream(size, chunks) {
    const reply = generatedReply(size);
    const step = Math.ceil(reply.length / chunks);
    const prefixes = Array.from({ length: chunks }, (_, at) => reply.slice(0, (at + 1) * step));
    return timeDraws(prefixes);
  },
  diff(lines, changes) {
    const before = Array.from({ length: lines }, (_, at) => `line ${at} of the file`);
    const after = before.slice();
    // From the end, so earlier positions stay put: removals, copies of lines from elsewhere
    // (which the diff cannot rule out as matches) and new text, in turn.
    for (let change = changes - 1; change >= 0; change--) {
      const at = Math.floor(((change + 0.5) * lines) / changes);
      const elsewhere = before[(at + lines / 2) % lines] ?? "";
      if (change % 3 === 0) after.splice(at, 1);
      else if (change % 3 === 1) after.splice(at, 0, elsewhere);
      else after[at] = `changed line ${change}`;
    }
    const start = performance.now();
    computeLineDiff(before.join("\n"), after.join("\n"));
    return performance.now() - start;
  },
};

window.__bench = bench;
useSessionStore.setState({ workspace: { path: "/home/dev/site", name: "site" } });
mountPage(
  <main style={{ maxWidth: 760, margin: "0 auto", padding: 16 }}>
    <MarkdownRenderer>{SHOWCASE_REPLY}</MarkdownRenderer>
  </main>,
);
window.__e2e = {};
