import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["src/**/*.test.ts"],
    globalSetup: ["./src/test-support/build.ts"],
    // Child processes start slowly on a loaded machine (parallel suites): a ceiling, not a wait.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
