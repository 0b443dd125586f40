// A small WebDriver client over fetch, and the WebKitWebDriver process it talks to.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Starts WebKitWebDriver in its own process group: ending the group also ends the app. */
export async function startDriver() {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { detached: true, stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      const status = await fetch(`${base}/status`);
      if (status.ok) break;
    } catch {
      await sleep(50);
    }
  }
  return {
    base,
    pid: driver.pid,
    stop() {
      try {
        process.kill(-driver.pid, "SIGTERM");
      } catch {
        // already gone
      }
    },
  };
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) {
    throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message}`);
  }
  return json.value;
}

/** One WebDriver session driving the app binary started with its automation flag (and args). */
export async function newSession(base, app, args = ["--automation"]) {
  const created = await request(base, "POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary: app, args } },
    },
  });
  const prefix = `/session/${created.sessionId}`;
  const call = (method, path, body) => request(base, method, `${prefix}${path}`, body);
  const execute = (script, args = []) => call("POST", "/execute/sync", { script, args });
  return {
    // Returns once the page's module script has run (it sets window.__e2e): under load, the
    // load event the driver waits for can come before that.
    async navigate(url) {
      await call("POST", "/url", { url });
      for (let attempt = 0; attempt < 200; attempt++) {
        if (await execute("return window.__e2e !== undefined")) return;
        await sleep(25);
      }
    },
    execute,
    rect: () => call("GET", "/window/rect"),
    setRect: (rect) => call("POST", "/window/rect", rect),
    screenshot: () => call("GET", "/screenshot"),
    // Presses keys as the user would: a chord is a list of key values, pressed in order and
    // released in reverse ("\uE009" is Control).
    pressKeys: (chord) =>
      call("POST", "/actions", {
        actions: [
          {
            type: "key",
            id: "keyboard",
            actions: [
              ...chord.map((value) => ({ type: "keyDown", value })),
              ...chord.toReversed().map((value) => ({ type: "keyUp", value })),
            ],
          },
        ],
      }),
    newWindow: () => call("POST", "/window/new", { type: "window" }),
    switchTo: (handle) => call("POST", "/window", { handle }),
    handle: () => call("GET", "/window"),
    close: () => call("DELETE", ""),
  };
}
