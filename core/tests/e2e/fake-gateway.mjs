// The fake gateway as the scenarios drive it: started as its own process, scripted and read
// through its control API.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { waitFor } from "./scenario.mjs";

const CLI = fileURLToPath(new URL("../../../tools/fake-gateway/dist/cli.js", import.meta.url));

/** Starts the gateway with the CLI's arguments; answers { child, http, ws }. Stop it with child.kill(). */
export async function startGateway(args = []) {
  const child = spawn(process.execPath, [CLI, ...args], { stdio: ["pipe", "pipe", "inherit"] });
  const [line] = await once(createInterface({ input: child.stdout }), "line");
  return { child, ...JSON.parse(line) };
}

/** One control request: GET without a body, POST with one; answers the parsed reply. */
export function control(gateway, path, body) {
  return fetch(`${gateway.http}/__control/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).then((answer) => answer.json());
}

/** Sends one frame to every open connection. */
export const send = (gateway, frame) => control(gateway, "send", { frame });

/** Every frame the desktop has sent, in arrival order. */
export async function sentFrames(gateway) {
  const frames = await control(gateway, "frames");
  return frames.map((recorded) => recorded.frame).filter((frame) => frame);
}

/** The first frame the desktop sent that matches, once it has arrived (null after timeout ms). */
export function sentFrame(gateway, matches, timeout = 20000) {
  return waitFor(async () => (await sentFrames(gateway)).find(matches) ?? null, timeout);
}

/** Runs body with a fresh gateway (started with args) and stops the gateway afterwards. */
export async function withGateway(body, args = []) {
  const gateway = await startGateway(args);
  try {
    return await body(gateway);
  } finally {
    gateway.child.kill("SIGTERM");
  }
}
