import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Benchmarks that print their figures; run on demand (`npm run bench:markdown`), never in CI.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["bench/**/*.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
