import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { preview, type PreviewServer } from "vite";

export const FRONTEND = fileURLToPath(new URL("../..", import.meta.url));

export interface BuiltPage {
  url: string;
  close(): Promise<void>;
}

/** Serves a built folder (frontend/dist unless given) on a free loopback port. */
export async function startPreview(
  outDir = "dist",
): Promise<{ server: PreviewServer; base: string }> {
  const server = await preview({
    root: FRONTEND,
    configFile: false,
    logLevel: "silent",
    build: { outDir },
    preview: { host: "127.0.0.1", port: 0, strictPort: true, open: false },
  });
  const base = server.resolvedUrls?.local[0];
  if (base === undefined) throw new Error("vite preview reported no address");
  return { server, base };
}

/** Serves the built front-end (frontend/dist) on a free loopback port. */
export async function serveBuiltPage(): Promise<BuiltPage> {
  if (!existsSync(`${FRONTEND}/dist/index.html`)) {
    throw new Error("frontend/dist is missing: run `npm run build` first");
  }
  const { server, base } = await startPreview();
  return { url: base, close: () => server.close() };
}
