import { describe, expect, it } from "vitest";
import { McpServerBook } from "./mcp-servers.js";

const GITHUB = {
  id: "github",
  name: "GitHub",
  command: "npx",
  args: ["-y", "gh-mcp"],
  toolCount: 4,
};

describe("MCP server book", () => {
  it("installs from the marketplace and asks the desktop to start the server", () => {
    const book = new McpServerBook([GITHUB]);
    const [installed, start] = book.answer("mcp_discovery.install", { serverId: "github" });
    expect(installed).toMatchObject({
      type: "user_settings_response",
      data: { type: "mcp_server_installed", server: { id: "github", name: "GitHub" } },
    });
    expect(start).toMatchObject({
      type: "mcp.server.start",
      data: { config: { serverId: "github", source: "catalog", trusted: true } },
    });
    expect(book.answer("mcp_discovery.get_available", {})).toMatchObject([
      { data: { type: "available_mcp_servers", servers: [] } },
    ]);
  });

  it("starts a server the user added as locally approved and echoes its status", () => {
    const book = new McpServerBook();
    const config = { serverId: "mine", command: "node", args: ["srv.js"], env: { PORT: "1" } };
    const [added, start] = book.answer("mcp.custom.add", { serverId: "mine", config });
    expect(added).toEqual({ type: "mcp.custom.added", data: { serverId: "mine" } });
    expect(start).toMatchObject({
      data: { config: { ...config, source: "local", localApprovalGranted: true } },
    });
    expect(book.answer("mcp.server.status", { serverId: "mine", status: "running" })).toEqual([
      { type: "mcp.server.status_update", data: { serverId: "mine", status: "running" } },
    ]);
    expect(book.answer("mcp_discovery.get_installed", {})).toMatchObject([
      { data: { type: "installed_mcp_servers", servers: [{ id: "mine", status: "running" }] } },
    ]);
  });

  it("toggles and uninstalls, and refuses servers it does not hold", () => {
    const book = new McpServerBook([GITHUB]);
    book.answer("mcp_discovery.install", { serverId: "github" });
    expect(
      book.answer("mcp_discovery.toggle_server", { serverId: "github", enabled: false }),
    ).toEqual([
      {
        type: "user_settings_response",
        data: { type: "mcp_server_toggled", serverId: "github", enabled: false },
      },
      { type: "mcp.server.stop", data: { serverId: "github" } },
    ]);
    book.answer("mcp_discovery.uninstall", { serverId: "github" });
    expect(book.installed).toEqual([]);
    expect(() => book.answer("mcp_discovery.uninstall", { serverId: "github" })).toThrow(
      "MCP server github is not installed",
    );
    expect(() => book.answer("mcp_discovery.install", { serverId: "nope" })).toThrow(
      "Unknown MCP server nope",
    );
  });
});
