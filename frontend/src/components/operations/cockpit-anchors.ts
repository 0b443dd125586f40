// The sections of the cockpit that its counters bring into view.

/** The element ids of the sections the counters bring into view. */
export const COCKPIT_ANCHORS = {
  approvals: "cockpit-approvals",
  commands: "cockpit-commands",
  agents: "cockpit-agents",
  checkpoints: "cockpit-checkpoints",
  preview: "cockpit-preview",
} as const;

export function jumpTo(anchor: string): void {
  document.getElementById(anchor)?.scrollIntoView({ behavior: "smooth", block: "start" });
}
