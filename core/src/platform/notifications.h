#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qv::platform {

/// A desktop notification: a summary line and a text, nothing else.
struct DesktopNotification {
  std::string summary;
  std::string body;
};

/// Hands notifications to the desktop's notification service.
class Notifier {
 public:
  virtual ~Notifier() = default;
  /// Blocks until the service took the notification; the service's error text on failure.
  virtual std::optional<std::string> show(const DesktopNotification& notification) = 0;
};

/// The freedesktop notification service (org.freedesktop.Notifications) on the session bus.
std::shared_ptr<Notifier> make_desktop_notifier();

}  // namespace qv::platform
