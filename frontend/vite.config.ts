import babel, { defineRolldownBabelPreset } from "@rolldown/plugin-babel";
import { getConfig } from "@lingui/conf";
import { lingui } from "@lingui/vite-plugin";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import type { Plugin } from "vite";
import {
  buildDefines,
  CONNECT_SOURCES_FILE,
  connectSources,
  readBuildSettings,
  type BuildSettings,
} from "./build-settings.ts";

// Builds and tests run from the repository root as well: name the catalogue configuration
// explicitly, for the macros too (they would look for it in the working folder).
const linguiConfig = fileURLToPath(new URL("./lingui.config.ts", import.meta.url));

const sharedSources = fileURLToPath(new URL("./packages/shared/src/index.ts", import.meta.url));

// The Lingui macros run through Babel, only in files that import them; `lingui extract` uses the
// same macro plugin, so the message ids of the page and of the catalogue always match.
const linguiMacros = defineRolldownBabelPreset({
  preset: {
    plugins: [
      [
        "@lingui/babel-plugin-lingui-macro",
        { linguiConfig: getConfig({ configPath: linguiConfig }) },
      ],
    ],
  },
  rolldown: { filter: { code: /@lingui\/(core|react)\/macro/ } },
});

/** Writes the origins the page connects to beside it, for the desktop program's policy. */
function connectSourcesFile(settings: BuildSettings): Plugin {
  return {
    name: "quorvantel-connect-sources",
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: CONNECT_SOURCES_FILE,
        source: `${connectSources(settings).join(" ")}\n`,
      });
    },
  };
}

const settings = readBuildSettings(process.env);

export default defineConfig({
  plugins: [
    react(),
    babel({ presets: [linguiMacros] }),
    lingui({ configPath: linguiConfig }),
    connectSourcesFile(settings),
  ],
  define: buildDefines(settings),
  // The page and its tests use the protocol package's sources; Node runs its build.
  resolve: { alias: { "@quorvantel/shared": sharedSources } },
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
