// The page's line icons, drawn on a 16-unit grid in the current text colour.
import type { ReactNode } from "react";

const PATHS = {
  folder: "M1.5 4.5v8h13v-7H8L6.5 4h-5z",
  file: "M3.5 1.5h6l3 3v10h-9zM9.5 1.5v3h3",
  chat: "M2 3h12v8H6l-3 2.5V11H2z",
  library: "M2.5 2.5h3v11h-3zM6.5 2.5h3v11h-3zM10.5 3l2.8-.7 2.2 10.7-2.8.6z",
  operations: "M2 13.5h12M4 11V7M8 11V3M12 11V5",
  todo: "M2.5 4l1.5 1.5 2.5-3M8 4h6M2.5 10l1.5 1.5 2.5-3M8 10h6",
  settings:
    "M8 5.5a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5zM8 1v2M8 13v2M1 8h2M13 8h2M3 3l1.5 1.5M11.5 11.5L13 13M3 13l1.5-1.5M11.5 4.5L13 3",
  send: "M2 8l12-6-4 12-2.5-4.5zM7.5 9.5L14 2",
  paperclip:
    "M11 5.5l-5 5a1.5 1.5 0 0 0 2 2l5.5-5.5a3 3 0 0 0-4.2-4.2L3.8 8.3a4.5 4.5 0 0 0 6.4 6.4L14 11",
  close: "M3.5 3.5l9 9M12.5 3.5l-9 9",
  trash: "M2.5 4h11M6 4V2.5h4V4M4 4l.7 10h6.6L12 4",
  sparkle: "M8 1.5l1.6 4.9 4.9 1.6-4.9 1.6L8 14.5l-1.6-4.9L1.5 8l4.9-1.6z",
  chevronDown: "M4 6l4 4 4-4",
  search: "M7 2.5a4.5 4.5 0 1 0 0 9 4.5 4.5 0 0 0 0-9zM10.3 10.3L14 14",
  logOut: "M6 2.5H2.5v11H6M10 5l3 3-3 3M13 8H6",
  plus: "M8 2.5v11M2.5 8h11",
  phone: "M4.5 1.5h7v13h-7zM7 12.5h2",
  eye: "M1 8s2.5-4.5 7-4.5S15 8 15 8s-2.5 4.5-7 4.5S1 8 1 8zM8 6a2 2 0 1 0 0 4 2 2 0 0 0 0-4z",
  check: "M2.5 8.5l3.5 3.5 7.5-8",
  bell: "M4 11V7a4 4 0 0 1 8 0v4l1.5 1.5h-11zM6.5 14h3",
  shield: "M8 1.5l5.5 2v4c0 3.5-2.5 6-5.5 7-3-1-5.5-3.5-5.5-7v-4z",
  hand: "M5 8V3.5a1 1 0 0 1 2 0V7M7 7V2.5a1 1 0 0 1 2 0V7M9 7V3.5a1 1 0 0 1 2 0V9M11 6a1 1 0 0 1 2 0v3.5c0 3-2 5-4.5 5S4 13 3 11L2 8.5a1 1 0 0 1 1.8-.8L5 9.5",
  terminal: "M1.5 2.5h13v11h-13zM4 6l2.5 2L4 10M8 10.5h4",
  download: "M8 2v8M4.5 6.5L8 10l3.5-3.5M2.5 13.5h11",
  chevronLeft: "M10 3.5L5.5 8l4.5 4.5",
  chevronRight: "M6 3.5l4.5 4.5L6 12.5",
  refresh: "M13 8a5 5 0 1 1-1.5-3.5M13 2.5v3h-3",
  alert: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM8 4.5v4.5M8 11v.5",
} as const;

export type IconName = keyof typeof PATHS;

export function Icon({ name, className }: { name: IconName; className?: string }): ReactNode {
  return (
    <svg
      className={className}
      viewBox="0 0 16 16"
      width="16"
      height="16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.3"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d={PATHS[name]} />
    </svg>
  );
}
