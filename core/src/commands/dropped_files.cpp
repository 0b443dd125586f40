/*
 * Remembers recent drops under one mutex, each with its own expiry time. Both public calls first
 * remove what has expired, so no timer is needed.
 */
#include "commands/dropped_files.h"

#include <algorithm>

namespace qv::commands {

void DroppedFiles::record(const std::string& window_label, const std::vector<std::string>& paths) {
  const std::lock_guard lock(m_mutex);
  const auto now = m_now();
  forget_expired(now);
  for (const auto& path : paths) {
    m_drops.push_back({window_label, path, now + kLifetime});
  }
}

bool DroppedFiles::admits(std::string_view window_label, std::string_view path) {
  const std::lock_guard lock(m_mutex);
  forget_expired(m_now());
  return std::any_of(m_drops.begin(), m_drops.end(), [&](const Drop& drop) {
    return drop.window_label == window_label && drop.path == path;
  });
}

// The caller must hold m_mutex. A drop is kept at 119 seconds and removed at exactly 120.
void DroppedFiles::forget_expired(Clock::time_point now) {
  std::erase_if(m_drops, [now](const Drop& drop) { return drop.until <= now; });
}

}  // namespace qv::commands
