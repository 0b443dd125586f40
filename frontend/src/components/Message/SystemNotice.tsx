import type { SystemNoticeItem } from "../../lib/timeline-types";

export function SystemNotice({ msg }: { msg: SystemNoticeItem }) {
  return (
    <div className="qv-message qv-message--notice" data-kind="system-notice">
      <div
        className={`qv-notice qv-notice--${msg.variant}`}
        role={msg.variant === "error" ? "alert" : undefined}
      >
        {msg.text}
      </div>
    </div>
  );
}
