import type { IncomingMessage, RequestListener, ServerResponse } from "node:http";
import { setTimeout as sleep } from "node:timers/promises";
import type { RouteReply, RouteRequest } from "./routes.js";

/** The request target as a URL (only its path and query mean anything). */
export function requestUrl(req: IncomingMessage): URL {
  return new URL(req.url ?? "/", "http://fake-gateway");
}

async function readRequest(req: IncomingMessage): Promise<RouteRequest> {
  const url = requestUrl(req);
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  return {
    method: req.method ?? "GET",
    path: url.pathname,
    query: url.searchParams,
    headers: req.headers,
    body: Buffer.concat(chunks).toString("utf8"),
  };
}

async function writeReply(res: ServerResponse, reply: RouteReply): Promise<void> {
  if (reply.delayMs !== undefined && reply.delayMs > 0) await sleep(reply.delayMs);
  const { body } = reply;
  const headers: Record<string, string> = {};
  if (body !== undefined) {
    headers["content-type"] =
      typeof body === "string" ? "text/plain; charset=utf-8" : "application/json";
  }
  for (const [name, value] of Object.entries(reply.headers ?? {})) {
    headers[name.toLowerCase()] = value;
  }
  res.writeHead(reply.status ?? 200, headers);
  res.end(body === undefined ? "" : typeof body === "string" ? body : JSON.stringify(body));
}

/** A request listener that hands each request to `answer`; a failure answers 500. */
export function serveRequests(
  answer: (request: RouteRequest) => Promise<RouteReply>,
): RequestListener {
  return (req, res) => {
    void (async () => {
      try {
        await writeReply(res, await answer(await readRequest(req)));
      } catch (error) {
        if (res.headersSent) res.destroy();
        else await writeReply(res, { status: 500, body: { error: String(error) } });
      }
    })();
  };
}
