#pragma once

#include <vector>

#include "commands/command.h"

namespace qv::commands {

/// exec_tool: the agent's tools inside the workspace, always answered as a ToolExecResult.
std::vector<CommandEntry> tool_commands();

}  // namespace qv::commands
