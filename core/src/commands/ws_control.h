#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/shared_state.h"

namespace qv::commands {

/// ws_connect, ws_send, ws_disconnect over the process's one gateway client slot.
std::vector<CommandEntry> ws_commands(const std::shared_ptr<WsClientState>& state);

}  // namespace qv::commands
