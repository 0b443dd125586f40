// The gateway's tool requests end to end: the real page over the real bridge, the real core
// running /bin/sh and git in a workspace folder of its own, the fake gateway sending requests
// and recording every answer. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { send, sentFrame, sentFrames, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

/** A git repository with one commit, one changed file, one new file and two protected ones. */
function makeWorkspace() {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-tools-e2e-")));
  const git = (...args) => execFileSync("git", ["-C", root, ...args], { stdio: "ignore" });
  git("init", "-q", "-b", "main");
  git("config", "user.email", "e2e@example.test");
  git("config", "user.name", "E2E");
  writeFileSync(join(root, "tracked.txt"), "one\n");
  git("add", "tracked.txt");
  git("commit", "-q", "-m", "first");
  writeFileSync(join(root, "tracked.txt"), "two\n");
  writeFileSync(join(root, "new.txt"), "new\n");
  writeFileSync(join(root, ".env"), "API_KEY=not-for-the-agent\n");
  mkdirSync(join(root, "keys"));
  writeFileSync(join(root, "keys", "id_ecdsa"), "not for the agent either\n");
  return root;
}

const runOf = (session, requestId) =>
  inPage(session, "window.__e2e.commandRuns().find((run) => run.requestId === args[0]) ?? null", requestId);

async function answersFor(gateway, requestId, type = "tool_call_response") {
  return (await sentFrames(gateway)).filter((frame) => frame.type === type && frame.requestId === requestId);
}

/** Waits until the gateway has recorded an answer for the request; answers all it recorded. */
async function waitForAnswer(gateway, requestId, type, ms = 15000) {
  return waitFor(async () => {
    const answers = await answersFor(gateway, requestId, type);
    return answers.length > 0 ? answers : null;
  }, ms);
}

async function streamedCommand(session, gateway, root) {
  // The command waits for a file the scenario creates, so its first line is seen live.
  const command = "printf 'first\\n'; while [ ! -e release ]; do sleep 0.05; done; printf 'second\\n'";
  await send(gateway, { type: "tool_call_request", data: { tool: "execute_command", requestId: "cmd-1", args: { command }, conversationId: "conv-1" } });
  const live = await waitFor(async () => {
    const run = await runOf(session, "cmd-1");
    return run?.status === "running" && run.stdout === "first\n" ? run : null;
  }, 15000);
  check("live output reaches the command store while the command runs", live !== null, await runOf(session, "cmd-1"));
  writeFileSync(join(root, "release"), "");
  const answers = await waitForAnswer(gateway, "cmd-1", "tool_call_response");
  await waitFor(async () => (await runOf(session, "cmd-1"))?.status === "completed");
  const settled = await answersFor(gateway, "cmd-1");
  const [answer] = settled;
  check("the gateway records exactly one tool_call_response", settled.length === 1, settled);
  check("the answer carries the whole output and the routing", answer?.success === true && answer.result?.stdout === "first\nsecond\n" && answer.result?.exitCode === 0 && answer.conversationId === "conv-1", answers);
  const progress = (await answersFor(gateway, "cmd-1", "tool_call_progress")).map((frame) => frame.status);
  check("a started report went first", progress[0] === "started", progress);
  const run = await runOf(session, "cmd-1");
  check("the command store holds the finished run", run?.status === "completed" && run.stdout === "first\nsecond\n" && run.exitCode === 0, run);
}

async function cancelledCommand(session, gateway) {
  await send(gateway, { type: "tool_call_request", data: { tool: "run_command", requestId: "cmd-2", args: { command: "printf 'waiting\\n'; sleep 60" } } });
  const started = await waitFor(async () => (await runOf(session, "cmd-2"))?.stdout === "waiting\n", 15000);
  check("the long command runs", started, await runOf(session, "cmd-2"));
  await send(gateway, { type: "tool_call_cancel", data: { requestId: "cmd-2", reason: "stopped by the user" } });
  const [answer] = (await waitForAnswer(gateway, "cmd-2", "tool_call_response")) ?? [];
  check("the cancelled command ends with the cancelled text", answer?.success === false && answer.error === "command cancelled on desktop" && answer.result?.cancelled === true, answer);
  const cancelling = (await answersFor(gateway, "cmd-2", "tool_call_progress")).find((frame) => frame.status === "cancelling");
  check("the cancel is reported", cancelling?.message === "stopped by the user", cancelling);
  await waitFor(async () => (await runOf(session, "cmd-2"))?.status === "cancelled");
  check("the command store shows the run cancelled", (await runOf(session, "cmd-2"))?.status === "cancelled", await runOf(session, "cmd-2"));
}

async function protectedReads(gateway, root) {
  await send(gateway, { type: "tool_call_request", data: { tool: "read_file", requestId: "read-1", args: { path: join(root, ".env") } } });
  await send(gateway, { type: "tool_call_request", data: { tool: "read_file", requestId: "read-2", args: { path: "keys/id_ecdsa" } } });
  await send(gateway, { type: "tool_call_request", data: { tool: "read_file", requestId: "read-3", args: { path: join(root, "tracked.txt") } } });
  const [env] = (await waitForAnswer(gateway, "read-1")) ?? [];
  const [key] = (await waitForAnswer(gateway, "read-2")) ?? [];
  const [plain] = (await waitForAnswer(gateway, "read-3")) ?? [];
  check("the page refuses to read .env", env?.success === false && env.error?.startsWith("tool is blocked by desktop security policy: path references a protected path"), env);
  check("the core refuses to read a private key the page's patterns miss", key?.success === false && key.error?.includes("credential file"), key);
  check("an ordinary file is read", plain?.success === true && plain.result?.content === "two\n", plain);
}

// Every name the page's support check lets through must be one the core runs: with empty
// arguments each fails on its arguments or runs, but none is an unknown tool there.
async function everySupportedNameRuns(session, gateway) {
  const names = await inPage(session, "window.__e2e.supportedToolNames()");
  for (const tool of names) {
    await send(gateway, { type: "tool_call_request", data: { tool, requestId: `name-${tool}`, args: {} } });
  }
  const answers = await waitFor(async () => {
    const all = await Promise.all(names.map(async (tool) => (await answersFor(gateway, `name-${tool}`))[0]));
    return all.every(Boolean) ? all : null;
  }, 30000);
  const unknown = (answers ?? []).filter((answer) => /unsupported tool/.test(answer.error ?? ""));
  check(`all ${names.length} supported names reach a tool of the core`, answers !== null && names.length === 23 && unknown.length === 0, unknown);
}

async function gitStatus(gateway) {
  await send(gateway, { type: "git.status", requestId: "git-1", data: { requestId: "git-1" } });
  const answer = await sentFrame(gateway, (frame) => frame.type === "git.status.result" && frame.data?.requestId === "git-1");
  const changes = JSON.stringify(answer?.data?.changes ?? []);
  check("git.status answers the branch and the changes", answer?.data?.success === true && answer.data.branch === "main" && changes.includes('{"status":"M","path":"tracked.txt"}') && changes.includes('{"status":"??","path":"new.txt"}'), answer);
}

await runScenario("tools", async () => {
  const root = makeWorkspace();
  try {
    await withGateway((gateway) => withApp(async (session) => {
      await connectWithWorkspace(session, gateway, root);
      await streamedCommand(session, gateway, root);
      await cancelledCommand(session, gateway);
      await protectedReads(gateway, root);
      await gitStatus(gateway);
      await saveScreenshot(session, "tool-runs");
      await everySupportedNameRuns(session, gateway);
    }, { url: livePageFor(gateway) }));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`screenshots in ${options.out}`);
});
