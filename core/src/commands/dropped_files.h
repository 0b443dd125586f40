#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv::commands {

/// The paths the shell reported in native drop events, per window, for a short while: a page
/// may read a file from outside the workspace only when the user dropped it on that window.
class DroppedFiles {
 public:
  using Clock = std::chrono::steady_clock;
  /// How long after the drop its files may be read.
  static constexpr std::chrono::seconds kLifetime{120};

  explicit DroppedFiles(std::function<Clock::time_point()> now = &Clock::now)
      : m_now(std::move(now)) {}

  /// A drop of these paths (as the drop event gave them) on the window.
  void record(const std::string& window_label, const std::vector<std::string>& paths);

  /// True when the path, exactly as the drop event gave it, was dropped on the window lately.
  bool admits(std::string_view window_label, std::string_view path);

 private:
  struct Drop {
    std::string window_label;
    std::string path;
    Clock::time_point until;
  };

  void forget_expired(Clock::time_point now);

  std::function<Clock::time_point()> m_now;
  std::mutex m_mutex;
  std::vector<Drop> m_drops;
};

}  // namespace qv::commands
