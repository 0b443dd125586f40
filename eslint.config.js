import js from "@eslint/js";
import importX, { createNodeResolver } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import { PAGE_LAYERS } from "./frontend/page-layers.js";

const TYPESCRIPT_PROJECTS = [
  "frontend/tsconfig.json",
  "frontend/tsconfig.node.json",
  "tools/fake-gateway/tsconfig.json",
];

/** A path of the layer table under the root: "*" is the files directly in the root. */
function layerPath(root, path) {
  return path === "*" ? `${root}/*.{ts,tsx}` : `${root}/${path}`;
}

/**
 * The zones of the layer table: no folder may import a folder of a row above its own. A folder
 * nested in a banned one (lib/native in lib) stays allowed when its own row allows it.
 */
function layerZones(root) {
  const order = PAGE_LAYERS.map((row) => row.name).join(" > ");
  return PAGE_LAYERS.flatMap((row, index) => {
    const above = PAGE_LAYERS.slice(0, index).flatMap((upper) => upper.paths);
    const allowed = PAGE_LAYERS.slice(index).flatMap((lower) => lower.paths);
    const message = `${row.name} imports only its own row and those below it: ${order}.`;
    return row.paths.flatMap((target) =>
      above.map((from) => ({
        target: layerPath(root, target),
        from: layerPath(root, from),
        except: allowed
          .filter((path) => path.startsWith(`${from}/`))
          .map((path) => `./${path.slice(from.length + 1)}`),
        message,
      })),
    );
  });
}

export default tseslint.config(
  { ignores: ["**/dist/", "**/node_modules/", "build/", "core/", "test-results/"] },
  js.configs.recommended,
  tseslint.configs.strictTypeChecked,
  tseslint.configs.stylisticTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        project: TYPESCRIPT_PROJECTS,
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      "@typescript-eslint/no-confusing-void-expression": ["error", { ignoreArrowShorthand: true }],
    },
  },
  {
    files: ["**/*.js"],
    extends: [tseslint.configs.disableTypeChecked],
    languageOptions: { globals: globals.node },
  },
  {
    files: ["frontend/src/**/*.{ts,tsx}", "frontend/packages/shared-ui/src/**/*.{ts,tsx}"],
    extends: [reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
  },
  {
    // Only lib/native talks to the web view's message handlers and the bridge injected for them.
    files: ["frontend/src/**/*.{ts,tsx}"],
    ignores: ["frontend/src/lib/native/**"],
    rules: {
      "no-restricted-properties": [
        "error",
        { object: "window", property: "webkit", message: "Use the typed functions of lib/native." },
        {
          object: "window",
          property: "__QV_NATIVE__",
          message: "Use the typed functions of lib/native.",
        },
      ],
    },
  },
  // Components reach the core through stores, hooks and the gateway layer, never through the
  // bridge itself (their tests may install the bridge's test double).
  {
    files: ["frontend/src/components/**/*.{ts,tsx}"],
    ignores: ["frontend/src/components/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["**/lib/native", "**/lib/native/**"], message: "Use a store or hook." },
          ],
        },
      ],
    },
  },
  // The page's layers (frontend/page-layers.js) and no import cycle anywhere in the page.
  {
    files: ["frontend/src/**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/resolver-next": [
        createNodeResolver({ extensions: [".ts", ".tsx", ".d.ts", ".js", ".json"] }),
      ],
      "import-x/extensions": [".ts", ".tsx"],
    },
    rules: {
      "import-x/no-restricted-paths": [
        "error",
        { basePath: import.meta.dirname, zones: layerZones("frontend/src") },
      ],
      "import-x/no-cycle": ["error", { ignoreExternal: true }],
    },
  },
  {
    // Shared protocol types are used by the page and by Node alike.
    files: ["frontend/packages/shared/src/**/*.ts"],
    rules: {
      "no-restricted-imports": ["error", { paths: ["react", "react-dom"] }],
    },
  },
  {
    // The fake gateway shares protocol types with the page and nothing else.
    files: ["tools/fake-gateway/**/*.ts"],
    languageOptions: { globals: globals.node },
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/frontend/**", "@quorvantel/*", "!@quorvantel/shared"],
              message: "The fake gateway may import only @quorvantel/shared from the front-end.",
            },
          ],
        },
      ],
    },
  },
);
