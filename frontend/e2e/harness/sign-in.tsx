// The page's real root, signed out, under the bridge's test double for the store files and the
// folder picker; its gateway calls go to the test's fake gateway. With `shell` set the page
// behaves as inside the desktop shell, and the provider sign-in's commands answer here.
import { App } from "../../src/App";
import { setDesktopShellForTests } from "../../src/lib/native/transport";
import { useTimelineStore } from "../../src/stores/timeline-store";
import { byokControls } from "./byok-controls";
import { installFrameDouble } from "./frame-double";
import { installGatewaySocketDouble } from "./gateway-socket-double";
import type {} from "./setup";
import { mountPage } from "./signed-in";

/** The provider sign-in's time limit: its timers are the ones the test counts. */
const FLOW_TIMEOUT_MS = 300_000;

function trackFlowTimers(): () => number {
  const pending = new Set<number>();
  const setTimer = window.setTimeout.bind(window);
  const clearTimer = window.clearTimeout.bind(window);
  window.setTimeout = ((handler: () => void, delay?: number, ...rest: unknown[]) => {
    if (delay !== FLOW_TIMEOUT_MS) return setTimer(handler, delay, ...rest);
    const id = setTimer(() => {
      pending.delete(id);
      handler();
    }, delay);
    pending.add(id);
    return id;
  }) as typeof window.setTimeout;
  window.clearTimeout = (id?: number) => {
    if (id !== undefined) pending.delete(id);
    clearTimer(id);
  };
  return () => pending.size;
}

function start(): void {
  const setup = window.__QV_HARNESS__ ?? {};
  const flowTimers = trackFlowTimers();
  const { double } = installFrameDouble(setup);
  const listeners = new Map<string, number>();
  const listen = double.bridge.listen.bind(double.bridge);
  double.bridge.listen = (event, handler) => {
    listeners.set(event, (listeners.get(event) ?? 0) + 1);
    const remove = listen(event, handler);
    return () => {
      listeners.set(event, (listeners.get(event) ?? 1) - 1);
      remove();
    };
  };
  const picker = [...(setup.picker ?? [])];
  double.handle("workspace_open", () => {
    const answer = picker.shift() ?? null;
    if (answer === "fail") throw new Error("the folder picker is not available");
    return answer;
  });
  double.handle("plugin:opener|open_url", () => {
    if (setup.openerFails !== undefined) throw new Error(setup.openerFails);
    return null;
  });
  if (setup.gatewaySocket === true) installGatewaySocketDouble(double);
  if (setup.shell === true) {
    setDesktopShellForTests(true);
    double.handle("get_os_locale", () => "en-US");
    double.handle("plugin:deep-link|get_current", () => null);
    double.handle("auth_refresh", () => {
      throw new Error("No stored desktop session found");
    });
    double.handle("auth_logout", () => null);
    double.handle("auth_oauth_complete", (args) => ({
      accessToken: `oauth-${String(args.provider)}`,
      user: {
        id: "oauth-user",
        email: "oauth@example.test",
        name: "OAuth User",
        role: "user",
        plan: "free",
        planCode: "free",
      },
    }));
  }
  window.__QV_BYOK__ = byokControls();
  window.__QV_SIGN_IN__ = {
    emitEvent: (event, payload) => double.emitEvent(event, payload),
    listenerCount: (event) => listeners.get(event) ?? 0,
    flowTimers,
    notices: () =>
      useTimelineStore
        .getState()
        .timeline.flatMap((item) =>
          item.kind === "system-notice" ? [{ variant: item.variant, text: item.text }] : [],
        ),
  };
  mountPage(<App />);
}

start();
