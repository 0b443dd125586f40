#!/usr/bin/env node
import { fstatSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { installApprovalResolver } from "./approvals.js";
import { DEMO_VERIFICATION_CODE, installDemoRoutes } from "./auth-routes.js";
import { installCheckpoints } from "./checkpoints.js";
import { parseCliArgs, USAGE, UsageError } from "./cli-args.js";
import { DEMO_ACCOUNT, SECOND_DEMO_ACCOUNT } from "./demo-account.js";
import { installDemoAgent } from "./demo-agent.js";
import type { HelloAckGrants } from "./connections.js";
import { startFakeGateway, type FakeGateway } from "./gateway.js";
import { installTodos } from "./todos.js";

// The scripted agent plays plan and cascade turns and background agents, so the demo offers
// those modes and agents, and the file checkpoints the gateway keeps.
const DEMO_AGENT_GRANTS: HelloAckGrants = {
  capabilities: ["cloud_agent", "checkpoint"],
  features: { client: { plan_mode: true, cascade: true, cloud_agent: true, checkpoint: true } },
};

async function main(): Promise<void> {
  let options;
  try {
    options = parseCliArgs(process.argv.slice(2));
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    process.stderr.write(`fake-gateway: ${error.message}\n${USAGE}\n`);
    process.exitCode = 2;
    return;
  }
  const tls = options.tls && {
    cert: await readFile(options.tls.certFile),
    key: await readFile(options.tls.keyFile),
  };
  const gateway = await startFakeGateway({
    port: options.port,
    tls,
    helloAck: options.demoAgent === true ? DEMO_AGENT_GRANTS : {},
  });
  installDemoRoutes(gateway);
  installApprovalResolver(gateway);
  installCheckpoints(gateway);
  installTodos(gateway);
  if (options.demoAgent === true) installDemoAgent(gateway);
  stopOnShutdownRequest(gateway);
  // The parent reads this one line to learn where the gateway listens and how to sign in.
  const ready = {
    port: gateway.port,
    http: gateway.httpUrl,
    ws: gateway.wsUrl,
    demo: {
      email: DEMO_ACCOUNT.email,
      password: DEMO_ACCOUNT.password,
      verificationCode: DEMO_VERIFICATION_CODE,
      second: { email: SECOND_DEMO_ACCOUNT.email, password: SECOND_DEMO_ACCOUNT.password },
    },
  };
  process.stdout.write(`${JSON.stringify(ready)}\n`);
}

function stopOnShutdownRequest(gateway: FakeGateway): void {
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    void gateway.close().then(() => process.exit(0));
  };
  process.once("SIGTERM", stop);
  process.once("SIGINT", stop);
  // A parent that holds our stdin pipe and dies closes it; stop rather than linger as an
  // orphan. Stdin that is a terminal or /dev/null (a shell's background job) says nothing.
  if (stdinIsPipe()) {
    process.stdin.once("end", stop);
    process.stdin.resume();
  }
}

function stdinIsPipe(): boolean {
  try {
    const stat = fstatSync(0);
    return stat.isFIFO() || stat.isSocket();
  } catch {
    return false;
  }
}

main().catch((error: unknown) => {
  process.stderr.write(`fake-gateway: ${error instanceof Error ? error.message : String(error)}\n`);
  process.exit(1);
});
