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

// The page also runs as a plain browser page on another origin during development, and
// calls the gateway with its own fetch.
const CORS_HEADERS: Record<string, string> = {
  "access-control-allow-origin": "*",
  "access-control-allow-methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
  "access-control-allow-headers": "Authorization, Content-Type",
  "access-control-max-age": "600",
};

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
  res.writeHead(reply.status ?? 200, { ...CORS_HEADERS, ...headers });
  res.end(body === undefined ? "" : typeof body === "string" ? body : JSON.stringify(body));
}

/** A request listener that hands each request to `answer`; a failure answers 500. */
export function serveRequests(
  answer: (request: RouteRequest) => Promise<RouteReply>,
): RequestListener {
  return (req, res) => {
    void (async () => {
      try {
        const request = await readRequest(req);
        const preflight = request.method === "OPTIONS";
        await writeReply(res, preflight ? { status: 204 } : await answer(request));
      } catch (error) {
        if (res.headersSent) res.destroy();
        else await writeReply(res, { status: 500, body: { error: String(error) } });
      }
    })();
  };
}
