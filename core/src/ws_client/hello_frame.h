#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ws_client/ws_connect_opts.h"

namespace qv::ws {

/// What the hello frame reads from the process environment.
struct HelloEnvironment {
  std::optional<std::string> os_version;
  /// SHELL's last path piece.
  std::optional<std::string> shell;

  /// OS_VERSION and SHELL as they are now; a value that is not UTF-8 counts as unset.
  static HelloEnvironment current();
};

/// The hello frame as compact JSON text, members in the gateway's order. Throws
/// nlohmann::json::exception when a text in opts is not UTF-8.
std::string hello_frame_text(const WsConnectOpts& opts, const HelloEnvironment& environment,
                             std::chrono::system_clock::time_point now);

/// The part of a SHELL value after its last "/".
std::string shell_name(std::string_view shell_path);

}  // namespace qv::ws
