import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { DEMO_VERIFICATION_CODE } from "./auth-routes.js";
import { DEMO_ACCOUNT, SECOND_DEMO_ACCOUNT } from "./demo-account.js";
import { makeCertificate } from "./test-support/tls.js";

const CLI = fileURLToPath(new URL("../dist/cli.js", import.meta.url));
const running: ChildProcess[] = [];

afterEach(() => {
  for (const child of running.splice(0)) child.kill("SIGKILL");
});

interface Started {
  child: ChildProcess;
  line: string;
}

/** Starts the CLI and resolves with its first line of output. */
async function startCli(args: string[] = []): Promise<Started> {
  const child = spawn(process.execPath, [CLI, ...args], { stdio: ["pipe", "pipe", "inherit"] });
  running.push(child);
  let output = "";
  child.stdout.setEncoding("utf8");
  const line = await new Promise<string>((resolve, reject) => {
    child.stdout.on("data", (chunk: string) => {
      output += chunk;
      if (output.includes("\n")) resolve(output);
    });
    child.once("exit", (code) => reject(new Error(`CLI exited with ${String(code)}`)));
  });
  return { child, line };
}

async function freePort(): Promise<number> {
  const server = createServer().listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address() as { port: number };
  server.close();
  await once(server, "close");
  return port;
}

describe("fake gateway CLI", () => {
  it("prints exactly one JSON line with where it listens, and serves there", async () => {
    const port = await freePort();
    const { line } = await startCli(["--port", String(port)]);

    const expected = {
      port,
      http: `http://127.0.0.1:${String(port)}`,
      ws: `ws://127.0.0.1:${String(port)}/ws`,
      demo: {
        email: DEMO_ACCOUNT.email,
        password: DEMO_ACCOUNT.password,
        verificationCode: DEMO_VERIFICATION_CODE,
        second: { email: SECOND_DEMO_ACCOUNT.email, password: SECOND_DEMO_ACCOUNT.password },
      },
    };
    expect(line).toBe(`${JSON.stringify(expected)}\n`);
    const response = await fetch(`${expected.http}/__control/frames`);
    expect(await response.json()).toEqual([]);
  });

  describe("with TLS", () => {
    const certificate = makeCertificate();
    afterAll(() => certificate.remove());

    it("announces https and wss addresses", async () => {
      const { line } = await startCli([
        "--tls-cert",
        certificate.certFile,
        "--tls-key",
        certificate.keyFile,
      ]);
      const { port, http, ws } = JSON.parse(line) as { port: number; http: string; ws: string };
      expect([http, ws]).toEqual([
        `https://127.0.0.1:${String(port)}`,
        `wss://127.0.0.1:${String(port)}/ws`,
      ]);
    });
  });

  it.each([
    ["SIGTERM", (child: ChildProcess) => child.kill("SIGTERM")],
    ["SIGINT", (child: ChildProcess) => child.kill("SIGINT")],
    ["its stdin closing", (child: ChildProcess) => child.stdin?.end()],
  ])("exits cleanly on %s and stops listening", async (_name, stop) => {
    const { child, line } = await startCli();
    const { http } = JSON.parse(line) as { http: string };
    const exited = once(child, "exit");

    stop(child);

    expect(await exited).toEqual([0, null]);
    await expect(fetch(`${http}/__control/frames`)).rejects.toThrow();
  });

  it("exits with status 2 and the usage line on bad arguments", async () => {
    const child = spawn(process.execPath, [CLI, "--port", "x"], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    running.push(child);
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const [code] = (await once(child, "exit")) as [number];
    expect(code).toBe(2);
    expect(stderr).toContain("usage: fake-gateway");
  });

  it("exits with status 1 when it cannot listen", async () => {
    const { line } = await startCli();
    const { port } = JSON.parse(line) as { port: number };
    const second = spawn(process.execPath, [CLI, "--port", String(port)], { stdio: "ignore" });
    running.push(second);
    const [code] = (await once(second, "exit")) as [number];
    expect(code).toBe(1);
  });
});
