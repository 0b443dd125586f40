import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

/** Compiles the gateway first, so the CLI tests run a program built from the current sources. */
export default function buildGateway(): void {
  const tsc = createRequire(import.meta.url).resolve("typescript/bin/tsc");
  const packageDir = fileURLToPath(new URL("../..", import.meta.url));
  execFileSync(process.execPath, [tsc, "-b", "tsconfig.build.json"], {
    cwd: packageDir,
    stdio: "inherit",
  });
}
