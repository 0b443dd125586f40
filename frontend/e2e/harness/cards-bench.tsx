// The tool-approval card on its own, for the benchmark: the card of an edit to a long file,
// its line diff computed and drawn at once.
import { I18nProvider } from "@lingui/react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { Message } from "../../src/components/Message/Message";
import { i18n } from "../../src/i18n/catalog";
import type { ToolApprovalItem } from "../../src/lib/timeline-types";
import type {} from "./setup";

/** A file of `lines` lines, and the same with `changes` lines edited, spread over it. */
function editedFile(lines: number, changes: number): { before: string; after: string } {
  const before = Array.from({ length: lines }, (_, at) => `  const value${at} = compute(${at});`);
  const after = before.slice();
  for (let change = 0; change < changes; change++) {
    const at = Math.floor(((change + 0.5) * lines) / changes);
    after[at] = `  const value${at} = computeAgain(${at}); // edited`;
  }
  return { before: before.join("\n"), after: after.join("\n") };
}

const place = document.createElement("div");
place.style.cssText = "width: 900px;";
document.body.appendChild(place);

window.__cardsBench = {
  updatePreview(lines, changes) {
    const { before, after } = editedFile(lines, changes);
    const card: ToolApprovalItem = {
      kind: "tool-approval",
      id: `card-${String(performance.now())}`,
      ts: Date.now(),
      requestId: "bench",
      tool: "update_file",
      args: { path: "src/long.ts", content: after },
      status: "approved",
      previewLoading: false,
      preview: { kind: "update", path: "src/long.ts", before, after },
    };
    const root = createRoot(place);
    const start = performance.now();
    flushSync(() =>
      root.render(
        <I18nProvider i18n={i18n}>
          <Message msg={card} />
        </I18nProvider>,
      ),
    );
    place.getBoundingClientRect();
    const elapsed = performance.now() - start;
    root.unmount();
    return elapsed;
  },
};
