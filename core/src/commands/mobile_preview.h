#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "mobile_preview/expo_state.h"

namespace qv::commands {

/// mobile_preview_check_setup and the Expo server's commands: mobile_preview_start_expo,
/// mobile_preview_stop_expo, mobile_preview_status, mobile_preview_reload,
/// mobile_preview_restart, mobile_preview_clear_cache.
std::vector<CommandEntry> mobile_preview_commands(const std::shared_ptr<MobilePreviewState>& state);

}  // namespace qv::commands
