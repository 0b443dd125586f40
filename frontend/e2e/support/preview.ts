import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { preview, type PreviewServer } from "vite";

const FRONTEND = fileURLToPath(new URL("../..", import.meta.url));

export interface BuiltPage {
  url: string;
  close(): Promise<void>;
}

/** Serves the built front-end (frontend/dist) on a free loopback port. */
export async function serveBuiltPage(): Promise<BuiltPage> {
  if (!existsSync(`${FRONTEND}/dist/index.html`)) {
    throw new Error("frontend/dist is missing: run `npm run build` first");
  }
  const server: PreviewServer = await preview({
    root: FRONTEND,
    configFile: false,
    logLevel: "silent",
    preview: { host: "127.0.0.1", port: 0, strictPort: true, open: false },
  });
  const url = server.resolvedUrls?.local[0];
  if (url === undefined) throw new Error("vite preview reported no address");
  return { url, close: () => server.close() };
}
