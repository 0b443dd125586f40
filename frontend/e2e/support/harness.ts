import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { buildDefines, readBuildSettings } from "../../build-settings";
import { harnessShells } from "./harness-shell";
import { FRONTEND, startPreview, type BuiltPage } from "./preview";

/**
 * Builds a harness page (the real app under the bridge's test double; "frame.html" unless
 * named) and serves it. `gatewayUrl` builds the page against that gateway.
 */
export async function serveHarness(
  entry = "frame.html",
  { gatewayUrl }: { gatewayUrl?: string } = {},
): Promise<BuiltPage> {
  const outDir = await mkdtemp(join(tmpdir(), "qv-harness-"));
  await build({
    root: FRONTEND,
    configFile: join(FRONTEND, "vite.config.ts"),
    logLevel: "silent",
    plugins: [harnessShells()],
    ...(gatewayUrl === undefined
      ? {}
      : { define: buildDefines(readBuildSettings({ QUORVANTEL_GATEWAY_URL: gatewayUrl })) }),
    build: {
      outDir,
      emptyOutDir: true,
      rolldownOptions: { input: join(FRONTEND, "e2e/harness", entry) },
    },
  });
  const { server, base } = await startPreview(outDir);
  return {
    url: new URL(`e2e/harness/${entry}`, base).href,
    close: async () => {
      await server.close();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}
