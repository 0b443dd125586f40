// What a browser test hands the harness page before it loads, and what the page offers back.

export interface HarnessSetup {
  /** Store files at start, by name. */
  files?: Record<string, Record<string, unknown>>;
  /** Renders a component that throws instead of the app. */
  failRender?: boolean;
  platformKey?: string;
}

declare global {
  interface Window {
    __QV_HARNESS__?: HarnessSetup;
    __QV_DOUBLE__?: { files(): Record<string, unknown>; calls(): { cmd: string; args: unknown }[] };
    /** Set once a page driven through WebDriver has run its script. */
    __e2e?: object;
  }
}
