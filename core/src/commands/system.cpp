#include "commands/system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
  log::warn(kLogTarget, event, {{"error", *failure}});
  return Err{std::move(*failure)};
}

awaitable<Answer> system_notify(std::shared_ptr<platform::Notifier> notifier,
                                CommandRequest request) {
  auto title = request.args.required<std::string>("title");
  if (!title) {
    co_return Err{std::move(title).error()};
  }
  auto body = request.args.required<std::string>("body");
  if (!body) {
    co_return Err{std::move(body).error()};
  }
  // Accepted for the page's sake and not used.
  if (auto tag = request.args.optional<std::string>("tag"); !tag) {
    co_return Err{std::move(tag).error()};
  }
  // A named job, never a temporary inside the co_await: g++ 12 copies such a temporary
  // bitwise, which corrupts the strings it captured.
  auto show = [notifier, notification = platform::DesktopNotification{std::move(title).value(),
                                                                      std::move(body).value()}] {
    return notifier->show(notification);
  };
  auto failure = co_await request.runtime.run_blocking(std::move(show));
  co_return service_outcome(std::move(failure), "system_notify failed");
}

awaitable<Answer> system_set_badge_count(std::shared_ptr<platform::Badge> badge,
                                         CommandRequest request) {
  auto count = request.args.optional<std::int64_t>("count");
  if (!count) {
    co_return Err{std::move(count).error()};
  }
  std::optional<std::int64_t> shown = count.value();
  if (shown && *shown <= 0) {
    shown.reset();  // zero and below remove the badge
  }
  auto set = [badge, shown] { return badge->set_count(shown); };
  auto failure = co_await request.runtime.run_blocking(std::move(set));
  co_return service_outcome(std::move(failure), "system_set_badge_count failed");
}

}  // namespace

std::vector<CommandEntry> system_commands(SystemServices services) {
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
