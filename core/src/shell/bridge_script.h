#pragma once

#include <string>
#include <string_view>

namespace qv::shell {

/// The page bridge (frontend/src/lib/native/inject/bridge.ts, compiled and packed) for one
/// window: its placeholders replaced by the launch token and the window label.
std::string bridge_script_for(std::string_view script, std::string_view launch_token,
                              std::string_view window_label);

/// A fresh per-launch secret: 32 random bytes as 64 hexadecimal characters.
std::string new_launch_token();

}  // namespace qv::shell
