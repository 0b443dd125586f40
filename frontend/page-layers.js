// The page's layers, top to bottom: the one statement of which folder of frontend/src may import
// which. A folder imports its own row and the rows below it, never a row above; an import cycle
// is refused everywhere. eslint.config.js enforces both and docs/architecture.md shows the rows.
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

/**
 * Each row: its name, what belongs there, and its folders under frontend/src ("*" stands for the
 * files directly in frontend/src: main.tsx, App.tsx and the test set-up).
 */
export const PAGE_LAYERS = [
  {
    name: "app",
    holds: "start-up (it installs the gateway wiring), the page root and routes; benchmarks",
    paths: ["*", "app", "bench"],
  },
  { name: "views", holds: "the screens the frame switches between", paths: ["views"] },
  {
    name: "components",
    holds: "React components and their own small hooks",
    paths: ["components"],
  },
  { name: "hooks", holds: "hooks shared by several components", paths: ["hooks"] },
  {
    name: "gateway",
    holds:
      "the page's side of the gateway and the core: the relay dispatcher, the handlers of each place, sign-in, tool requests and the actions that write stores",
    paths: ["gateway"],
  },
  { name: "stores", holds: "zustand stores and jotai atoms", paths: ["stores", "atoms"] },
  {
    name: "lib",
    holds: "leaf utilities: pure functions, record types, REST and command wrappers",
    paths: ["lib"],
  },
  { name: "i18n", holds: "the message catalogue and the interface language", paths: ["i18n"] },
  {
    name: "native",
    holds: "the bridge to the core (the only code that knows the transport); build constants",
    paths: ["lib/native", "config"],
  },
  { name: "types", holds: "shared types and static files", paths: ["types", "assets", "locales"] },
];

const BEGIN = "<!-- page-layers:begin (generated from frontend/page-layers.js) -->";
const END = "<!-- page-layers:end -->";

/** The layer table as the architecture page shows it. */
export function layersMarkdown() {
  const folder = (path) => (path === "*" ? "`main.tsx`, `App.tsx`" : `\`${path}/\``);
  const rows = PAGE_LAYERS.map(
    (row, index) =>
      `| ${String(index + 1)} | ${row.name} | ${row.paths.map(folder).join(", ")} | ${row.holds} |`,
  );
  return [
    BEGIN,
    "| row | layer | folders under `frontend/src` | what belongs there |",
    "| --- | --- | --- | --- |",
    ...rows,
    END,
  ].join("\n");
}

/** The text with its generated block replaced by the current table. */
function withCurrentTable(text) {
  const begin = text.indexOf(BEGIN);
  const end = text.indexOf(END);
  if (begin < 0 || end < begin) throw new Error(`no ${BEGIN} ... ${END} block`);
  return text.slice(0, begin) + layersMarkdown() + text.slice(end + END.length);
}

// `node frontend/page-layers.js --check FILE` fails when FILE's table differs from the rows
// above; `--write FILE` rewrites it.
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [mode, file] = process.argv.slice(2);
  const text = readFileSync(file, "utf8");
  const current = withCurrentTable(text);
  if (mode === "--write") writeFileSync(file, current);
  else if (current !== text) {
    console.error(
      `${file}: the page's layer table is out of date; run node frontend/page-layers.js --write ${file}`,
    );
    process.exit(1);
  }
}
