import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, preview } from "vite";
import type { BuiltPage } from "./preview";

const FRONTEND = fileURLToPath(new URL("../..", import.meta.url));

/** Builds the harness page (the real app under the bridge's test double) and serves it. */
export async function serveHarness(): Promise<BuiltPage> {
  const outDir = await mkdtemp(join(tmpdir(), "qv-harness-"));
  await build({
    root: FRONTEND,
    configFile: join(FRONTEND, "vite.config.ts"),
    logLevel: "silent",
    build: {
      outDir,
      emptyOutDir: true,
      rolldownOptions: { input: join(FRONTEND, "e2e/harness/frame.html") },
    },
  });
  const server = await preview({
    root: FRONTEND,
    configFile: false,
    logLevel: "silent",
    build: { outDir },
    preview: { host: "127.0.0.1", port: 0, strictPort: true, open: false },
  });
  const base = server.resolvedUrls?.local[0];
  if (base === undefined) throw new Error("vite preview reported no address");
  return {
    url: new URL("e2e/harness/frame.html", base).href,
    close: async () => {
      await server.close();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}
