// A harness page is one script on the app's dark page shell. The shell of a script without an
// .html file of its own is made here when the page is built, rather than kept as a copy beside
// every script; the pages the desktop program's scenarios load keep their files.
import { existsSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import type { Plugin } from "vite";
import { FRONTEND } from "./preview";

const HARNESS = join(FRONTEND, "e2e", "harness");

/** The shell of the harness script `name`.tsx: an empty #root, then the script. */
export function harnessShell(name: string): string {
  return `<!doctype html>
<html lang="en" class="dark">
  <head>
    <meta charset="UTF-8" />
    <meta name="color-scheme" content="dark" />
    <title>Quorvantel (${name} harness)</title>
  </head>
  <body>
    <div id="root"></div>
    <script type="module" src="./${name}.tsx"></script>
  </body>
</html>
`;
}

/** The script's name when `id` is the shell of a harness script that has no file of its own. */
function shellOf(id: string): string | null {
  if (dirname(id) !== HARNESS || !id.endsWith(".html") || existsSync(id)) return null;
  const name = basename(id, ".html");
  return existsSync(join(HARNESS, `${name}.tsx`)) ? name : null;
}

/** Serves the shell of each harness script built without an .html file of its own. */
export function harnessShells(): Plugin {
  return {
    name: "quorvantel:harness-shells",
    enforce: "pre",
    resolveId: (id) => (shellOf(id) === null ? null : id),
    load: (id) => {
      const name = shellOf(id);
      return name === null ? null : harnessShell(name);
    },
  };
}
