// What a browser test hands the harness page before it loads, and what the page offers back.

export interface HarnessSetup {
  /** Store files at start, by name. */
  files?: Record<string, Record<string, unknown>>;
  /** Renders a component that throws instead of the app. */
  failRender?: boolean;
  platformKey?: string;
  /** The fake gateway's WebSocket address, for the chat harness's stand-in gateway client. */
  gatewayWs?: string;
}

/** The sign-in harness's set-up: the app signed out, its gateway the test's fake gateway. */
export interface SignInHarnessSetup {
  files?: Record<string, Record<string, unknown>>;
  /** Behave as inside the desktop shell: provider sign-in runs, its commands answer here. */
  shell?: boolean;
  /** Successive answers of the folder picker: a folder, null for a cancel, "fail". */
  picker?: ({ path: string; name: string } | null | "fail")[];
  /** The opener fails with this text. */
  openerFails?: string;
  /** Connect the gateway session over a browser WebSocket, as the core's client would. */
  gatewaySocket?: boolean;
}

/** A key request's outcome as a test reads it. */
export type ByokOutcome = { value: unknown } | { error: { message: string; code: string | null } };

/** What a browser test reaches of the page's own-key side. */
export interface ByokHarnessControls {
  /** Stores a key and, once the gateway has it, marks it stored, as the settings panel does. */
  storeKey(provider: string, key: string): Promise<ByokOutcome>;
  deleteKey(provider: string): Promise<ByokOutcome>;
  setActiveProvider(provider: string): void;
  setProviderConfig(
    provider: string,
    patch: { baseUrl?: string; model?: string; customHeaders?: Record<string, string> },
  ): void;
  markKeyStored(provider: string, masked: string): void;
  /** The BYOK store's state, as JSON carries it. */
  state(): Record<string, unknown>;
  connection(): { status: string; runtimeState: string };
  /** The BYOK local-storage entry's text. */
  localEntry(): string | null;
}

/** What the sign-in harness offers the test besides the double's calls and files. */
export interface SignInHarnessControls {
  emitEvent(event: string, payload: unknown): void;
  /** How many listeners of an event are registered. */
  listenerCount(event: string): number;
  /** Timers of a provider sign-in's length that are still pending. */
  flowTimers(): number;
  /** The chat timeline's system notices, in order. */
  notices(): { variant: string; text: string }[];
}

/** The measurements the Markdown harness takes in the browser, for the benchmark. */
export interface MarkdownBench {
  /** Milliseconds to draw a generated reply of `size` characters, laid out. */
  render(size: number): number;
  /** The same with every block parsed at once, as if the page could not tell what is seen. */
  renderWhole(size: number): number;
  /** Milliseconds of each update while a generated reply of `size` arrives in `chunks` pieces. */
  stream(size: number, chunks: number): number[];
  /** Milliseconds to diff two texts of `lines` lines that differ in `changes` of them. */
  diff(lines: number, changes: number): number;
}

/** The activity harness's measurements, for the benchmark. */
export interface ActivityBench {
  /** Fills the shown conversation with `count` finished tool calls. */
  fill(count: number): void;
  /** Milliseconds to draw (and lay out) one changed tool call of the `index`th. */
  update(index: number): number;
}

/** The operations harness's measurements, for the benchmark. */
export interface OperationsBench {
  /** Gives the workspace index `count` files. */
  index(count: number): void;
  /** Milliseconds to filter and draw the context picker for the filter text given. */
  type(text: string): number;
  /**
   * Streams output into a running command at the rate given, opens the operations view after
   * half a second, and stops after `seconds`: the open's milliseconds, the chunks sent, the
   * seconds taken and the long tasks (over 50 ms) seen meanwhile.
   */
  openWhileStreaming(
    chunksPerSecond: number,
    seconds: number,
  ): Promise<{ openMs: number; chunks: number; elapsed: number; longTasks: number[] }>;
}

declare global {
  interface Window {
    __activityBench?: ActivityBench;
    __operationsBench?: OperationsBench;
    __QV_HARNESS__?: HarnessSetup & SignInHarnessSetup;
    __QV_SIGN_IN__?: SignInHarnessControls;
    __QV_BYOK__?: ByokHarnessControls;
    __QV_DOUBLE__?: { files(): Record<string, unknown>; calls(): { cmd: string; args: unknown }[] };
    __bench?: MarkdownBench;
    /** Set once a page driven through WebDriver has run its script. */
    __e2e?: { byok?: ByokHarnessControls } & Record<string, unknown>;
  }
}

/**
 * The workspace harness's set-up: the frame signed in, its workspace commands answering from a
 * folder held in memory, its gateway calls going to the test's fake gateway.
 */
export interface WorkspaceHarnessSetup {
  files?: Record<string, Record<string, unknown>>;
  /** The open workspace's root and its files by relPath; folders are listed from the paths. */
  workspace?: { root: string; files: Record<string, string> };
  /** Successive answers of the folder picker: a folder, or null for a cancel. */
  picker?: ({ path: string; name: string } | null)[];
}

/** What the workspace harness offers the test. */
export interface WorkspaceHarnessControls {
  /** The files as they are now, after the page's saves. */
  files(): Record<string, string>;
  /** Every save the page made, in order. */
  writes(): { path: string; content: string }[];
  /** Sets the connection and runtime state the status texts follow. */
  setConnection(state: { status?: string; runtimeState?: string; lastError?: string | null }): void;
}

declare global {
  interface Window {
    __QV_WORKSPACE__?: WorkspaceHarnessSetup;
    __QV_WORKSPACE_CONTROLS__?: WorkspaceHarnessControls;
  }
}

/** What the model picker harness offers the test. */
export interface PickerHarnessControls {
  providers(): unknown;
  customModes(): unknown;
  connection(): string;
  timeline(): unknown;
  /** A refreshed token, as the session refresh would set it. */
  setAccessToken(token: string): void;
  accessToken(): string | null;
  setConversation(id: string | null): void;
}

/** The chat list's measurements in the browser, for the benchmark. */
export interface ChatViewBench {
  /** Opens a conversation of `count` items: milliseconds to draw and lay it out, then settled. */
  open(count: number): Promise<{ drawn: number; settled: number; rows: number }>;
  /**
   * Streams `tokens` pieces into a reply after `count` items, `perSecond` a second: each
   * update's milliseconds, how often the streaming row ran, and every other row that ran.
   */
  stream(
    count: number,
    tokens: number,
    perSecond: number,
  ): Promise<{ times: number[]; streamingRenders: number; otherRows: string[] }>;
}

/** The tool-approval card's measurement in the browser, for the benchmark. */
export interface CardsBench {
  /** Milliseconds to draw and lay out the update preview of a `lines`-line file. */
  updatePreview(lines: number, changes: number): number;
}

declare global {
  interface Window {
    __QV_PICKER__?: PickerHarnessControls;
    __chatBench?: ChatViewBench;
    __cardsBench?: CardsBench;
  }
}

/** The TODO view's measurements in the browser, for the benchmark. */
export interface TodoBench {
  /**
   * Scans `count` generated items: milliseconds until the scan (with its sync) has finished,
   * until the first frame shows its rows, and of the enrichment and the sort alone.
   */
  scan(count: number): Promise<{
    scanToStore: number;
    scanToFirstRows: number;
    enrich: number;
    sort: number;
    rowsInPage: number;
  }>;
}

declare global {
  interface Window {
    __todoBench?: TodoBench;
  }
}
