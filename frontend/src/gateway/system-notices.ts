// System notices of the gateway session (billing, quota, turbo mode, mode and agent errors) go
// to the chat timeline once it exists; until the timeline fills this place they are not shown,
// and the connection store's error line still carries the errors.

export interface SystemNotice {
  id?: string;
  variant: "error" | "info";
  text: string;
}

type NoticeSink = (notice: SystemNotice) => void;

let sink: NoticeSink | null = null;

/** Fills the place where notices are shown (the timeline). Returns the undo. */
export function registerSystemNoticeSink(next: NoticeSink): () => void {
  sink = next;
  return () => {
    if (sink === next) sink = null;
  };
}

export function showSystemNotice(notice: SystemNotice): void {
  sink?.(notice);
}
