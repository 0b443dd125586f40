/*
 * Checks notification requests on the calling thread and shows them from a worker on the blocking
 * executor. The permission commands are answered at once with fixed values, while notify replies
 * from the posted task when the notifier has finished, so its reply comes later and from another
 * thread.
 */
#include "shell/plugins/notification_plugin.h"

#include "shell/plugin_args.h"
#include "shell/serial_worker.h"
#include "support/logging.h"

namespace qv::shell {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::shell::notification";
// Already JSON text, quotes included, because resolve is given JSON and not a plain string.
constexpr std::string_view kGranted = "\"granted\"";

class NotificationPlugin final : public Plugin {
 public:
  NotificationPlugin(boost::asio::any_io_executor blocking,
                     std::shared_ptr<platform::Notifier> notifier)
      : m_notifier(std::move(notifier)),
        m_worker(std::move(blocking), SerialWorker::Leftovers::run) {}

  std::string_view name() const override { return "notification"; }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command == "notify") {
      notify(PluginArgs(call), reply);
    } else if (command == "is_permission_granted") {
      reply.resolve("true");
    } else if (command == "request_permission" || command == "permission_state") {
      reply.resolve(std::string(kGranted));
    } else {
      reply.reject(command_not_found(call.name));
    }
  }

 private:
  void notify(const PluginArgs& args, const Reply& reply) {
    auto title = args.required<std::string>("title");
    auto body = args.optional<std::string>("body");
    // Bad arguments are rejected here, before any work is queued.
    if (auto failure = first_failure(title, body)) {
      reply.reject(std::move(*failure));
      return;
    }
    // A missing body is shown as empty text.
    platform::DesktopNotification notification{std::move(title).value(), body.value().value_or("")};
    // The service's reply can take seconds; the main loop must not wait for it.
    m_worker.post([notifier = m_notifier, notification = std::move(notification), reply] {
      if (auto failure = notifier->show(notification)) {
        // The failure goes to the log as well as to the page, which may ignore the rejected reply.
        log::warn(kLogTarget, "showing a notification failed", {{"error", *failure}});
        reply.reject(*failure);
      } else {
        reply.resolve("null");
      }
    });
  }

  std::shared_ptr<platform::Notifier> m_notifier;
  SerialWorker m_worker;
};

}  // namespace

std::unique_ptr<Plugin> make_notification_plugin(boost::asio::any_io_executor blocking,
                                                 std::shared_ptr<platform::Notifier> notifier) {
  return std::make_unique<NotificationPlugin>(std::move(blocking), std::move(notifier));
}

}  // namespace qv::shell
