#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/shared_state.h"

namespace qv::commands {

/// browser_create_session, browser_navigate, browser_screenshot, browser_click, browser_type,
/// browser_get_elements and browser_close_session over the process's browser sessions. Each
/// reads one argument object under the key "args" and answers a ToolExecResult.
std::vector<CommandEntry> browser_commands(const std::shared_ptr<BrowserRuntimeState>& state);

}  // namespace qv::commands
