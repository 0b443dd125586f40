#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "tools/running_commands.h"

namespace qv::commands {

/// Emits a global event to every page, from any thread.
using EmitEvent = std::function<void(std::string_view event, const nlohmann::json& payload)>;

struct ToolServices {
  /// Where a running command's "tool-chunk" events go; empty where no page listens (the CLI).
  EmitEvent emit_event;
  /// The shell commands running now, for cancel_tool.
  std::shared_ptr<tools::RunningCommands> running_commands =
      std::make_shared<tools::RunningCommands>();
};

/// exec_tool: the agent's tools inside the workspace, always answered as a ToolExecResult;
/// cancel_tool: stops a running shell command by its request id.
std::vector<CommandEntry> tool_commands(const ToolServices& services = {});

}  // namespace qv::commands
