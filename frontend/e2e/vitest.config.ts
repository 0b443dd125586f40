import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Browser tests run in Node and drive Chromium through playwright-core.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts"],
    environment: "node",
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});
