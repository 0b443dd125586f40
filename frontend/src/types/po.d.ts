// Catalogues (.po) are compiled to message tables by the Lingui Vite plugin.
declare module "*.po" {
  import type { Messages } from "@lingui/core";
  export const messages: Messages;
}
