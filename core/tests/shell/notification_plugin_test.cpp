/*
 * Drives the notification plugin through PluginHarness, with a notifier that keeps what it is
 * given instead of showing it. Each test calls commands by name and compares the answer text. The
 * first test also checks what reached the notifier, which it shares with the plugin, and then sets
 * a failure there to see that text come back as the command's error.
 */
#include "shell/plugins/notification_plugin.h"

#include <mutex>

#include <gtest/gtest.h>

#include "plugin_harness.h"

namespace qv::shell {
namespace {

class RecordingNotifier final : public platform::Notifier {
 public:
  std::optional<std::string> failure;

  std::optional<std::string> show(const platform::DesktopNotification& notification) override {
    const std::lock_guard lock(m_mutex);
    m_shown.push_back(notification.summary + "|" + notification.body);
    return failure;
  }
  // Returns a copy made under the lock, because show() may run on a thread of the harness's pool.
  std::vector<std::string> shown() {
    const std::lock_guard lock(m_mutex);
    return m_shown;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_shown;
};

TEST(NotificationPlugin, ShowsNotificationsThroughTheDesktopService) {
  testing::PluginHarness harness;
  auto notifier = std::make_shared<RecordingNotifier>();
  auto plugin = make_notification_plugin(harness.blocking(), notifier);
  EXPECT_EQ(harness.call(*plugin, "notify", {{"title", "Build done"}, {"body", "3 files"}}).text,
            "null");
  // The body is optional: without one the notifier gets an empty string, recorded as "No body|".
  EXPECT_EQ(harness.call(*plugin, "notify", {{"title", "No body"}}).text, "null");
  EXPECT_EQ(notifier->shown(), (std::vector<std::string>{"Build done|3 files", "No body|"}));
  // This write takes no lock. The calls before it have already been answered, so no show() is
  // reading the field.
  notifier->failure = "The name org.freedesktop.Notifications was not provided";
  const auto failed = harness.call(*plugin, "notify", {{"title", "x"}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text, *notifier->failure);
  const auto bad = harness.call(*plugin, "notify", {{"body", "x"}});
  EXPECT_EQ(bad.text,
            "invalid args `title` for command `plugin:notification|notify`: missing field `title`");
}

TEST(NotificationPlugin, GrantsPermissionWithoutAsking) {
  testing::PluginHarness harness;
  auto plugin = make_notification_plugin(harness.blocking(), std::make_shared<RecordingNotifier>());
  EXPECT_EQ(harness.call(*plugin, "is_permission_granted", {}).text, "true");
  EXPECT_EQ(harness.call(*plugin, "request_permission", {}).text, "\"granted\"");
  EXPECT_EQ(harness.call(*plugin, "permission_state", {}).text, "\"granted\"");
  EXPECT_FALSE(harness.call(*plugin, "list_channels", {}).ok);
}

}  // namespace
}  // namespace qv::shell
