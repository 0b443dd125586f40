#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "commands/dropped_files.h"

namespace qv::dispatch {

/// Sends an event to the page of one window.
using EmitToWindow =
    std::function<void(std::string_view label, std::string_view event, const nlohmann::json&)>;

/// Commands that exist only in a run driven through WebDriver (started with "--automation").
/// "report_drop_for_tests" {paths}: the calling window gets a drop of those files exactly as a
/// native drag from the file manager delivers one (recorded for read_dropped_file, and the
/// page's "window:drag-drop" event), since no file can be dragged onto a window under Xvfb.
std::vector<commands::CommandEntry> automation_commands(
    std::shared_ptr<commands::DroppedFiles> drops, EmitToWindow emit_to);

}  // namespace qv::dispatch
