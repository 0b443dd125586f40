// A plain panel beside the app that shows the model picker, the context ring with its popover
// and the custom-modes panel, until the chat view and the settings page place them.
import { ProviderModelPicker } from "../../src/components/ProviderModelPicker/ProviderModelPicker";
import { ConversationContextBadge } from "../../src/components/context/ConversationContextBadge";
import { ContextRing } from "../../src/components/context/ContextRing";
import { ContextRingPopover } from "../../src/components/context/ContextRingPopover";
import { CustomModesPanel } from "../../src/components/custom-modes/CustomModesPanel";
import type { ContextUsage } from "../../src/stores/context-usage-store";
import { createRoot } from "react-dom/client";
import "./picker-panel.css";

/** Reports that show the ring's three looks side by side. */
export const RING_SAMPLES: Record<"normal" | "warn" | "critical", ContextUsage> = {
  normal: {
    usedTokens: 48_200,
    budgetTokens: 200_000,
    percent: 24,
    model: "gpt-4.1",
    provider: "openai",
    state: "ok",
    segments: { systemPrompt: 6_400, tools: 9_800, history: 24_000, currentTurn: 8_000 },
  },
  warn: {
    usedTokens: 151_000,
    budgetTokens: 200_000,
    percent: 76,
    model: "gpt-4.1",
    provider: "openai",
    state: "warn",
    segments: { systemPrompt: 6_400, tools: 19_600, history: 110_000, currentTurn: 15_000 },
  },
  critical: {
    usedTokens: 200_000,
    budgetTokens: 200_000,
    percent: 100,
    model: "claude-sonnet-4",
    provider: "anthropic",
    state: "critical",
    segments: { systemPrompt: 20_000, tools: 30_000, history: 120_000, currentTurn: 30_000 },
    policy: {
      totalChars: 612_345,
      maxRequestChars: 800_000,
      compactionApplied: true,
      droppedSections: ["older tool results", "repository map"],
    },
  },
};

export function PickerPanel() {
  return (
    <aside className="qv-harness-panel" aria-label="Harness panel">
      <h2>Model</h2>
      <ProviderModelPicker />
      <h2>Context</h2>
      <div className="qv-harness-panel__row" data-testid="ring-samples">
        {Object.entries(RING_SAMPLES).map(([name, usage]) => (
          <span key={name} data-testid={`ring-${name}`}>
            <ContextRing usage={usage} diameter={56} strokeWidth={6} />
          </span>
        ))}
      </div>
      <div data-testid="popover-sample">
        <ContextRingPopover
          usage={RING_SAMPLES.critical}
          onNewChat={() => undefined}
          onClose={() => undefined}
        />
      </div>
      <h2>Custom modes</h2>
      <CustomModesPanel />
      <h2>Active conversation</h2>
      {/* The breakdown opens above the ring, as in the composer's toolbar. */}
      <div className="qv-harness-panel__row qv-harness-panel__badge" data-testid="badge">
        <ConversationContextBadge />
      </div>
    </aside>
  );
}

/** Shows the panel in a #picker-panel element of its own beside the page's root. */
export function mountPickerPanel(): void {
  const place = document.body.appendChild(document.createElement("div"));
  place.id = "picker-panel";
  createRoot(place).render(<PickerPanel />);
}
