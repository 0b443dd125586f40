#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv::platform {

/// The application's badge count on the desktop's launcher.
class Badge {
 public:
  virtual ~Badge() = default;
  /// Shows count, or removes the badge for nullopt; the failure's text on failure.
  virtual std::optional<std::string> set_count(std::optional<std::int64_t> count) = 0;
};

/// The launcher-entry signal (com.canonical.Unity.LauncherEntry) on the session bus, for the
/// application whose desktop file is desktop_id (e.g. "com.quorvantel.desktop.desktop").
std::shared_ptr<Badge> make_launcher_badge(std::string desktop_id);

}  // namespace qv::platform
