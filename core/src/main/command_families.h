#pragma once

#include <memory>
#include <vector>

#include "commands/auth_commands.h"
#include "commands/command.h"
#include "commands/gateway_rest_commands.h"
#include "commands/shared_state.h"
#include "commands/system.h"
#include "commands/tools.h"
#include "commands/workspace.h"

namespace qv::dispatch {

/// What the command families are built with, one member per family that needs services.
struct ProgramServices {
  commands::SystemServices system;
  commands::GatewayRestServices gateway_rest;
  commands::AuthServices auth = {};
  /// The gateway client's slot; start-up registers the same object with the shell.
  std::shared_ptr<WsClientState> ws_client = std::make_shared<WsClientState>();
  /// The MCP servers' registry; start-up registers the same object with the shell.
  std::shared_ptr<McpRuntimeState> mcp = std::make_shared<McpRuntimeState>();
  /// The open browser sessions; whoever ends the process closes them before its runtime goes.
  std::shared_ptr<BrowserRuntimeState> browser = std::make_shared<BrowserRuntimeState>();
  /// Start-up lends the shell's folder picker and reports its drop events here.
  commands::WorkspaceServices workspace = {};
  /// Start-up points its event emitter at the shell's pages.
  commands::ToolServices tools = {};
};

/// The real OS services.
ProgramServices make_program_services();

/// Every family's command table, joined: the one list of families in the program.
std::vector<commands::CommandEntry> program_commands(const ProgramServices& services);

}  // namespace qv::dispatch
