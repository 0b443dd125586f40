// The signed-in harness page (native-live.html) against a scenario's fake gateway, with a
// workspace of the scenario's own open.
import { sentFrame } from "./fake-gateway.mjs";
import { check, inPage, waitFor } from "./scenario.mjs";

/** The harness page's address for the gateway. */
export const livePageFor = (gateway) =>
  `app://localhost/e2e/harness/native-live.html?gateway=${encodeURIComponent(gateway.ws)}`;

/** Waits for the gateway session, opens the folder, and waits for the session that names it. */
export async function connectWithWorkspace(session, gateway, root) {
  const sessionId = () => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null");
  await waitFor(sessionId, 20000);
  await inPage(session, "window.__e2e.openWorkspace(args[0])", root);
  // A new workspace is a new connection whose hello names it.
  const hello = await sentFrame(gateway, (frame) => frame.type === "hello" && frame.workspaceRoot === root);
  check("the page connects with the workspace open", hello !== null, hello);
  await waitFor(sessionId, 20000);
}
