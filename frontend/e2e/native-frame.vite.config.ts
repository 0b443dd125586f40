// Builds the native harness page (harness/native-frame.html) with the page's own build settings,
// for the desktop program's end-to-end check: `vite build --config <this file> --outDir <dir>`.
import { fileURLToPath } from "node:url";
import { mergeConfig } from "vite";
import page from "../vite.config.ts";

export default mergeConfig(page, {
  root: fileURLToPath(new URL("..", import.meta.url)),
  build: {
    rolldownOptions: {
      input: [
        fileURLToPath(new URL("harness/native-frame.html", import.meta.url)),
        fileURLToPath(new URL("harness/native-live.html", import.meta.url)),
      ],
    },
  },
});
