// MCP end to end: the real page, signed in over the real bridge and connected to the fake
// gateway, starts the reference MCP server when the gateway asks, calls one of its tools and
// answers both; a start that claims a local approval the user never gave here is refused.
// Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { fileURLToPath } from "node:url";

import { send, sentFrame, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const EVERYTHING = fileURLToPath(
  new URL("../../../node_modules/@modelcontextprotocol/server-everything/dist/index.js", import.meta.url),
);
const TRUST_GATE_TEXT = "MCP server start requires trusted catalog config or explicit local approval";

const statusOf = (gateway, serverId, status) =>
  sentFrame(
    gateway,
    (frame) =>
      frame.type === "mcp.server.status" &&
      frame.data?.serverId === serverId &&
      (status === undefined || frame.data?.status === status),
  );

async function startCallAndRefuse(session, gateway) {
  const hello = await sentFrame(gateway, (frame) => frame.type === "hello", 15000);
  check("the page connects to the gateway", hello !== null, hello);
  await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 10000);

  const config = { serverId: "everything", command: "node", args: [EVERYTHING, "stdio"], source: "catalog" };
  await send(gateway, { type: "mcp.server.start", data: { config } });
  const catalog = await sentFrame(gateway, (frame) => frame.type === "mcp.server.catalog");
  const tools = catalog?.data?.catalog?.tools ?? [];
  check(
    "the catalogue of the started server reaches the gateway",
    catalog?.data?.serverId === "everything" && tools.some((tool) => tool.name === "echo"),
    catalog && { serverId: catalog.data?.serverId, tools: tools.map((tool) => tool.name) },
  );
  const running = await statusOf(gateway, "everything");
  check("then its status: running", running?.data?.status === "running", running);

  await send(gateway, {
    type: "mcp.tool.execute",
    requestId: "call-1",
    data: { serverId: "everything", toolName: "echo", args: { message: "hello from the gateway" } },
  });
  const result = await sentFrame(gateway, (frame) => frame.type === "mcp.tool.result");
  check(
    "the tool's result goes back under the call's id",
    result?.callId === "call-1" &&
      result?.requestId === "call-1" &&
      result?.success === true &&
      JSON.stringify(result?.result).includes("hello from the gateway"),
    result,
  );

  const unapproved = { ...config, serverId: "unapproved", source: "local", localApprovalGranted: true };
  await send(gateway, { type: "mcp.server.start", data: { config: unapproved } });
  const refused = await statusOf(gateway, "unapproved");
  check(
    "a local approval the user never gave here is refused",
    refused?.data?.status === "error" && refused?.data?.error === TRUST_GATE_TEXT,
    refused,
  );

  await send(gateway, { type: "mcp.server.stop", data: { serverId: "everything" } });
  const stopped = await statusOf(gateway, "everything", "stopped");
  check("a stop is answered with status stopped", stopped !== null, stopped);
  await saveScreenshot(session, "mcp");
}

await runScenario("mcp", () =>
  withGateway(async (gateway) => {
    const page = `app://localhost/e2e/harness/native-live.html?gateway=${encodeURIComponent(gateway.ws)}`;
    await withApp((session) => startCallAndRefuse(session, gateway), { url: page });
    console.log(`screenshots in ${options.out}`);
  }),
);
