#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "mcp/mcp_runtime.h"

namespace qv::commands {

/// mcp_start_server, mcp_execute_tool and mcp_stop_server over the process's MCP servers.
std::vector<CommandEntry> mcp_commands(const std::shared_ptr<McpRuntimeState>& state);

}  // namespace qv::commands
