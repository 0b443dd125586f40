/*
 * Answers the page's system commands: the OS locale and the target triple come straight from the
 * platform layer, notifications and the badge count go through OS services. The two service
 * commands read their arguments first, run the service call as blocking work and pass its outcome
 * through one shared function, which turns an absent failure into null and a present one into a
 * logged error. Each handler holds its own shared pointer to its service, so the services struct
 * may go away once the table is built.
 */
#include "commands/system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "commands/record_args.h"
#include "platform/locale.h"
#include "platform/target.h"
#include "support/logging.h"

namespace qv::commands {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::commands::system";

using boost::asio::awaitable;

// Service failures are logged once and answered with the same text.
Answer service_outcome(std::optional<std::string> failure, std::string_view event) {
  if (!failure) {
    return Answer(nullptr);
  }
  // The text is logged before the move on the next line empties it.
  log::warn(kLogTarget, event, {{"error", *failure}});
  return Err{std::move(*failure)};
}

struct SystemNotifyArgs {
  std::string title;
  std::string body;
  /// Accepted for the page's sake and not used.
  std::optional<std::string> tag;

  static constexpr std::string_view json_name = "SystemNotifyArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("title", &SystemNotifyArgs::title),
                           json::field("body", &SystemNotifyArgs::body),
                           json::field("tag", &SystemNotifyArgs::tag));
  }
};

awaitable<Answer> system_notify(std::shared_ptr<platform::Notifier> notifier,
                                CommandRequest request) {
  auto args = read_record_args<SystemNotifyArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // The closure owns the title and body, moved out of the arguments, and shares the notifier, so
  // nothing it uses depends on this coroutine's locals.
  auto show = [notifier, notification = platform::DesktopNotification{
                             std::move(args.value().title), std::move(args.value().body)}] {
    return notifier->show(notification);
  };
  auto failure = co_await request.runtime.run_blocking(show);
  co_return service_outcome(std::move(failure), "system_notify failed");
}

awaitable<Answer> system_set_badge_count(std::shared_ptr<platform::Badge> badge,
                                         CommandRequest request) {
  auto count = request.args.optional<std::int64_t>("count");
  if (!count) {
    co_return Err{std::move(count).error()};
  }
  // A count of 3 stays 3, while 0 and -2 both become empty, so set_count receives either a
  // positive number or no value.
  std::optional<std::int64_t> shown = count.value();
  if (shown && *shown <= 0) {
    shown.reset();  // zero and below remove the badge
  }
  auto set = [badge, shown] { return badge->set_count(shown); };
  auto failure = co_await request.runtime.run_blocking(set);
  co_return service_outcome(std::move(failure), "system_set_badge_count failed");
}

}  // namespace

std::vector<CommandEntry> system_commands(const SystemServices& services) {
  return {
      {"get_os_locale", NowHandler([] { return Answer(platform::preferred_language_tag()); })},
      {"system_target_triple",
       NowHandler([] { return Answer(std::string(platform::kTargetTriple)); })},
      {"system_notify", TaskHandler([notifier = services.notifier](CommandRequest request) {
         return system_notify(notifier, std::move(request));
       })},
      {"system_set_badge_count", TaskHandler([badge = services.badge](CommandRequest request) {
         return system_set_badge_count(badge, std::move(request));
       })},
  };
}

}  // namespace qv::commands
