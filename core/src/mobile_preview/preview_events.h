#pragma once

// The mobile preview's events to every window: "mobile-preview:lifecycle" when a server
// starts, restarts, stops or ends, and "mobile-preview:log" for every line it writes.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qv::mobile_preview {

inline constexpr std::string_view kLifecycleEvent = "mobile-preview:lifecycle";
inline constexpr std::string_view kLogEvent = "mobile-preview:log";

/// Delivers an event to every window, from any thread; the payload keeps its key order.
using EmitPreviewEvent =
    std::function<void(std::string_view event, const nlohmann::ordered_json& payload)>;

/// One change in a server's life.
struct LifecycleEvent {
  std::string project_root;
  /// "started", "restarting", "stopped", "exited" or "error".
  std::string phase;
  std::optional<std::uint16_t> port;
  std::optional<std::uint32_t> pid;
  /// Only for a server that exited with a code (not one a signal ended).
  std::optional<std::int32_t> exit_code;
  /// Only for "error".
  std::optional<std::string> message;
};

/// An event of phase with the server's port and pid.
LifecycleEvent server_event(std::string project_root, std::string phase,
                            std::optional<std::uint16_t> port, std::optional<std::uint32_t> pid);

/// {projectRoot, phase, port?, pid?, exitCode?, message?}.
nlohmann::ordered_json lifecycle_json(const LifecycleEvent& event);

/// {projectRoot, stream, line}.
nlohmann::ordered_json log_line_json(const std::string& project_root, std::string_view stream,
                                     const std::string& line);

/// Sends the lifecycle event where there is a listener (none in some tests).
void emit_lifecycle(const EmitPreviewEvent& emit, const LifecycleEvent& event);

}  // namespace qv::mobile_preview
