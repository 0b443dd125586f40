import babel, { defineRolldownBabelPreset } from "@rolldown/plugin-babel";
import { lingui } from "@lingui/vite-plugin";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { buildDefines, readBuildSettings } from "./build-settings.ts";

// The Lingui macros run through Babel, only in files that import them; `lingui extract` uses the
// same macro plugin, so the message ids of the page and of the catalogue always match.
const linguiMacros = defineRolldownBabelPreset({
  preset: { plugins: ["@lingui/babel-plugin-lingui-macro"] },
  rolldown: { filter: { code: /@lingui\/(core|react)\/macro/ } },
});

// Builds run from the repository root as well: name the catalogue configuration explicitly.
const linguiConfig = fileURLToPath(new URL("./lingui.config.ts", import.meta.url));

export default defineConfig({
  plugins: [react(), babel({ presets: [linguiMacros] }), lingui({ configPath: linguiConfig })],
  define: buildDefines(readBuildSettings(process.env)),
  build: {
    target: "es2022",
    // Inlined data: URLs may be refused by the page's content security policy.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "packages/*/src/**/*.test.{ts,tsx}"],
    setupFiles: ["./src/test-setup.ts"],
    // A loaded machine (parallel suites) can be slow to render: a ceiling, not a wait.
    testTimeout: 30_000,
  },
});
