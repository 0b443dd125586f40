#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace qv::mobile_preview {

/// At most this many lines and bytes of line text are kept per server; older lines give way.
inline constexpr std::size_t kRecentLogMaxLines = 4000;
inline constexpr std::size_t kRecentLogMaxBytes = 1'000'000;

/// The recent output of one Expo server, both streams in arrival order, oldest first.
struct RecentLogBuffer {
  std::deque<std::string> lines;
  std::size_t total_bytes = 0;
};

/// Appends the line, then drops lines from the front until both limits hold again (a single
/// line over the byte limit leaves the buffer empty).
void recent_log_push(RecentLogBuffer& buffer, std::string line);

}  // namespace qv::mobile_preview
