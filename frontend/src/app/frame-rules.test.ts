import { describe, expect, it } from "vitest";
import {
  readBuildSettings,
  connectSources,
  gatewayWsFromHttp,
  PRODUCTION_GATEWAY_HTTP,
} from "../../build-settings";
import {
  runtimeCapabilityLabel,
  DESKTOP_RUNTIME_CAPABILITIES,
} from "../config/runtime-capabilities";
import { detectPlatform } from "../lib/platform";
import { isMobilePreviewPath } from "./routes";
import { shortcutAction } from "../hooks/shortcuts";

const press = (
  key: string,
  mods: Partial<Record<"metaKey" | "ctrlKey" | "altKey" | "shiftKey", boolean>> = {},
) => ({
  key,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe("frame shortcuts", () => {
  it.each([
    [press("2", { metaKey: true }), "chat", { kind: "showView", view: "operations" }],
    [press("2", { metaKey: true, shiftKey: true }), "chat", undefined],
    [press("k", { ctrlKey: true }), "chat", { kind: "toggleCommandPalette" }],
    [press("B", { ctrlKey: true }), "chat", { kind: "toggleSidebar" }],
    [press("l", { metaKey: true }), "library", { kind: "showView", view: "chat" }],
    [press("l", { metaKey: true }), "todos", { kind: "showView", view: "library" }],
    [press("4", { ctrlKey: true }), "chat", { kind: "showView", view: "todos" }],
    [press("5", { ctrlKey: true }), "chat", undefined],
    [press("k", { ctrlKey: true, altKey: true }), "chat", undefined],
    [press("k"), "chat", undefined],
  ] as const)("%j on %s", (event, view, expected) => {
    expect(shortcutAction(event, view)).toEqual(expected);
  });
});

describe("routes and platform", () => {
  it.each([
    ["/mobile-preview", true],
    ["/mobile-preview/", true],
    ["/mobile-preview//", true],
    ["/mobile-preview/logs", false],
    ["/", false],
  ])("%j is the mobile preview: %s", (path, expected) => {
    expect(isMobilePreviewPath(path)).toBe(expected);
  });

  it.each([
    ["MacIntel", "macos"],
    ["iPhone", "macos"],
    ["Win32", "windows"],
    ["Linux x86_64", "linux"],
    ["", "other"],
  ])("%j is %s", (platform, expected) => {
    expect(detectPlatform(platform)).toBe(expected);
  });
});

describe("runtime capabilities", () => {
  it("labels the seven capabilities and shows other names unchanged", () => {
    expect(DESKTOP_RUNTIME_CAPABILITIES.map(runtimeCapabilityLabel)).toEqual([
      "Files",
      "Search",
      "Commands",
      "Git",
      "Preview",
      "Browser",
      "MCP",
    ]);
    expect(runtimeCapabilityLabel("toString")).toBe("toString");
  });
});

describe("build settings", () => {
  it("uses the production addresses without settings", () => {
    const settings = readBuildSettings({ QUORVANTEL_GATEWAY_URL: "  " });
    expect(settings).toMatchObject({
      gatewayHttp: PRODUCTION_GATEWAY_HTTP,
      isDevGateway: false,
      crashReportDsn: "",
    });
    expect(settings.gatewayWs).toMatch(/^wss:\/\/.*\/ws$/);
    expect(settings.updateManifestUrl).toMatch(/^https:\/\/.*\/desktop\/latest\.json$/);
    expect(connectSources(settings)).toEqual([
      "https://gateway.quorvantel.com",
      "wss://gateway.quorvantel.com",
      "https://releases.quorvantel.com",
    ]);
  });

  it("derives the WebSocket address of an overriding gateway and marks the build", () => {
    const settings = readBuildSettings({ QUORVANTEL_GATEWAY_URL: " http://127.0.0.1:47800/ " });
    expect(settings).toMatchObject({
      gatewayHttp: "http://127.0.0.1:47800",
      gatewayWs: "ws://127.0.0.1:47800/ws",
      isDevGateway: true,
    });
    expect(connectSources(settings)).toEqual([
      "http://127.0.0.1:47800",
      "ws://127.0.0.1:47800",
      "https://releases.quorvantel.com",
    ]);
    expect(gatewayWsFromHttp("https://g.example/base")).toBe("wss://g.example/base/ws");
    expect(() => gatewayWsFromHttp("ftp://x")).toThrow(/http or https/);
  });

  it.each([
    [undefined, "https://quorvantel.com"],
    ["  ", "https://quorvantel.com"],
    [" http://127.0.0.1:5173/ ", "http://127.0.0.1:5173"],
    ["https://dash.example/app/", "https://dash.example/app"],
  ])("the dashboard address %j is %j", (given, dashboardUrl) => {
    expect(readBuildSettings({ QUORVANTEL_DASHBOARD_URL: given }).dashboardUrl).toBe(dashboardUrl);
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "not an address"])(
    "refuses the dashboard address %j",
    (given) => {
      expect(() => readBuildSettings({ QUORVANTEL_DASHBOARD_URL: given })).toThrow();
    },
  );
});
