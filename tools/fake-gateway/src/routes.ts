import type { IncomingHttpHeaders } from "node:http";

export interface RouteRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  body: string;
}

/** An HTTP answer. A string body goes out as it is; any other body as JSON. */
export interface RouteReply {
  status?: number;
  body?: unknown;
  headers?: Record<string, string>;
  delayMs?: number;
}

/** The token of an "Authorization: Bearer <token>" header, else undefined. */
export function bearerToken(request: RouteRequest): string | undefined {
  const header = request.headers.authorization;
  return header?.startsWith("Bearer ") ? header.slice("Bearer ".length) : undefined;
}

export type RouteHandler = (request: RouteRequest) => RouteReply | Promise<RouteReply>;

/** REST routes by exact method and path; a later registration replaces an earlier one. */
export class RouteTable {
  readonly #routes = new Map<string, RouteHandler | RouteReply>();

  set(method: string, path: string, answer: RouteHandler | RouteReply): void {
    this.#routes.set(routeKey(method, path), answer);
  }

  clear(): void {
    this.#routes.clear();
  }

  async answer(request: RouteRequest): Promise<RouteReply> {
    const answer = this.#routes.get(routeKey(request.method, request.path));
    if (answer === undefined) {
      return { status: 404, body: { error: `no route for ${request.method} ${request.path}` } };
    }
    return typeof answer === "function" ? answer(request) : answer;
  }
}

function routeKey(method: string, path: string): string {
  return `${method.toUpperCase()} ${path}`;
}
