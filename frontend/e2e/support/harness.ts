import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { FRONTEND, startPreview, type BuiltPage } from "./preview";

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
  const { server, base } = await startPreview(outDir);
  return {
    url: new URL("e2e/harness/frame.html", base).href,
    close: async () => {
      await server.close();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}
