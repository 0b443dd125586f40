// Builds the native harness pages (harness/native-frame.tsx and the others below, each on the
// shell harnessShells makes) with the page's own build settings, for the desktop program's
// end-to-end check: `vite build --config <this file> --outDir <dir>`.
// Its gateway is the one the check names in the page's address ("?gateway="), since the check's
// fake gateway listens on a port chosen at run time.
import { fileURLToPath } from "node:url";
import { mergeConfig } from "vite";
import page from "../vite.config.ts";
import { harnessShells } from "./support/harness-shell.ts";

export default mergeConfig(page, {
  root: fileURLToPath(new URL("..", import.meta.url)),
  plugins: [harnessShells()],
  define: {
    __QV_GATEWAY_HTTP__: `(new URLSearchParams(location.search).get("gateway") ?? "http://127.0.0.1:9")`,
  },
  build: {
    rolldownOptions: {
      input: [
        fileURLToPath(new URL("harness/native-frame.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-live.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-chat.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-composer.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-markdown.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-settings.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-picker.html", import.meta.url)),
      ],
    },
  },
});
