import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Browser tests run in Node and drive Chromium through playwright-core. Each worker drives its
// own Chromium and fake gateway, so the workers are capped to keep a loaded machine (the full
// suite builds and tests the sanitizer build and runs clang-tidy beside them) from starving the
// pages; a test that still misses a wait on such a machine gets one more try.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts"],
    environment: "node",
    testTimeout: 30_000,
    hookTimeout: 60_000,
    maxWorkers: 4,
    retry: 1,
  },
});
