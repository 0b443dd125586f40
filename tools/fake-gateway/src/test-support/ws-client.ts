import { WebSocket, type ClientOptions } from "ws";

export interface ClientEnd {
  code: number;
  /** The error code (such as ECONNRESET) seen before the close, if any. */
  error: string | undefined;
}

export interface TestClient {
  readonly ws: WebSocket;
  /** The next message not yet taken, as text. */
  next(timeoutMs?: number): Promise<string>;
  readonly ended: Promise<ClientEnd>;
}

export async function connect(url: string, options?: ClientOptions): Promise<TestClient> {
  const ws = new WebSocket(url, options);
  const queued: string[] = [];
  const takers: ((text: string) => void)[] = [];
  let error: string | undefined;
  ws.on("message", (data: Buffer) => {
    const text = data.toString("utf8");
    const taker = takers.shift();
    if (taker) taker(text);
    else queued.push(text);
  });
  // ws reports a reset only as an abnormal close, so listen on the TCP socket itself.
  ws.once("upgrade", (response) => {
    response.socket.on("error", (cause: NodeJS.ErrnoException) => {
      error = cause.code ?? cause.message;
    });
  });
  const ended = new Promise<ClientEnd>((resolve) => {
    ws.on("close", (code) => resolve({ code, error }));
  });
  await new Promise<void>((resolve, reject) => {
    ws.once("open", () => resolve());
    ws.once("error", reject);
  });
  return {
    ws,
    ended,
    next: (timeoutMs = 2000) => {
      const text = queued.shift();
      if (text !== undefined) return Promise.resolve(text);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error("no message arrived")), timeoutMs);
        takers.push((arrived) => {
          clearTimeout(timer);
          resolve(arrived);
        });
      });
    },
  };
}
