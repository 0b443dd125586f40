import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const TYPESCRIPT_PROJECTS = [
  "frontend/tsconfig.json",
  "frontend/tsconfig.node.json",
  "tools/fake-gateway/tsconfig.json",
];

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
  // The page's layers, top to bottom: app (start-up, routes) > views > components > hooks >
  // stores. Each imports only the layers below it; components reach the core through
  // stores and hooks, never through the bridge itself (their tests may install the bridge's
  // test double).
  ...[
    { layer: "views", above: ["app"] },
    // Components and hooks still reach the sign-in services that live in app/.
    { layer: "components", above: ["views"], notOutsideTests: ["lib/native"] },
    { layer: "hooks", above: ["views", "components"] },
    { layer: "stores", above: ["app", "views", "components", "hooks"] },
  ].flatMap(({ layer, above, notOutsideTests = [] }) => {
    const files = [`frontend/src/${layer}/**/*.{ts,tsx}`];
    const tests = [`frontend/src/${layer}/**/*.test.{ts,tsx}`];
    const banned = (folders, message) =>
      folders.map((folder) => ({ group: [`**/${folder}`, `**/${folder}/**`], message }));
    const layered = banned(
      above,
      `${layer}/ sits below these: app > views > components > hooks > stores.`,
    );
    const rule = (patterns) => ({ "no-restricted-imports": ["error", { patterns }] });
    return [
      { files, rules: rule([...layered, ...banned(notOutsideTests, "Use a store or hook.")]) },
      ...(notOutsideTests.length > 0 ? [{ files: tests, rules: rule(layered) }] : []),
    ];
  }),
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
