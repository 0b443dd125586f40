/*
 * Sends named commands with JSON text through a real Dispatcher and compares the exact answer
 * texts, with fakes in place of the desktop's notifications and badge. The fixture builds the
 * table from program_commands, adds one handler that throws, and gives the result to the
 * dispatcher together with the runtime. Tests use call() to turn the callback into a blocking
 * wait; it folds both outcomes into one string, so a rejection is compared as "rejected: " plus
 * its text. Where it matters when or whether the callback runs, a test talks to the dispatcher
 * directly.
 */
#include "main/dispatcher.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands/system.h"
#include "common/captured_log.h"
#include "main/command_families.h"
#include "platform/target.h"
#include "support/logging.h"

namespace qv::dispatch {
namespace {

using namespace std::chrono_literals;
using Outcome = Result<std::string, std::string>;

// Records notifications; a notification whose summary is "fail" fails with the body as text,
// and one whose summary is "wait" blocks until the gate opens.
class FakeNotifier final : public platform::Notifier {
 public:
  std::optional<std::string> show(const platform::DesktopNotification& notification) override {
    if (notification.summary == "wait") {
      // Waits before taking m_mutex. Holding the lock here would block a second show() and seen(),
      // and the overlap test could never get its quick answer.
      gate.wait();
    }
    std::lock_guard lock(m_mutex);
    // Recorded before the failure is decided, so a failing notification also counts as seen. Title
    // "Hi" with body "there" is kept as "Hi|there".
    shown.push_back(notification.summary + "|" + notification.body);
    if (notification.summary == "fail") {
      return notification.body;
    }
    return std::nullopt;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(m_mutex);
    return shown;
  }

  // Holds no shared state until a test assigns it, and waiting on such a future is undefined, so
  // assign it before dispatching a notification titled "wait".
  std::shared_future<void> gate;
  std::vector<std::string> shown;

 private:
  std::mutex m_mutex;
};

// Keeps each requested count in call order, with nullopt standing for a removed badge, and reports
// success every time.
class FakeBadge final : public platform::Badge {
 public:
  std::optional<std::string> set_count(std::optional<std::int64_t> count) override {
    std::lock_guard lock(m_mutex);
    counts.push_back(count);
    return std::nullopt;
  }
  std::vector<std::optional<std::int64_t>> counts;

 private:
  std::mutex m_mutex;
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    qv::testing::capture_log();
    ProgramServices services;
    services.system = {notifier, badge};
    auto table = program_commands(services);
    // The lambda has no co_await or co_return, so it is a plain function and not a coroutine: the
    // exception leaves the call itself, before there is an awaitable to wait on.
    table.push_back(
        {"throws", commands::TaskHandler(
                       [](commands::CommandRequest) -> boost::asio::awaitable<commands::Answer> {
                         throw std::runtime_error("handler broke");
                       })});
    dispatcher.emplace(runtime, table);
  }

  // Dispatches and waits for the one answer.
  std::string call(std::string name, std::string payload) {
    // The callback refers to this local promise, so call() must not return before the answer.
    // Missing the 10 seconds only records a failure; get() below then goes on waiting, which keeps
    // the promise alive.
    std::promise<Outcome> answered;
    auto answer = answered.get_future();
    dispatcher->dispatch({std::move(name), std::move(payload), "main"},
                         [&answered](Outcome outcome) { answered.set_value(std::move(outcome)); });
    EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
    auto outcome = answer.get();
    return outcome ? outcome.value() : "rejected: " + outcome.error();
  }

  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<FakeBadge> badge = std::make_shared<FakeBadge>();
  Runtime runtime;
  // Declared after the runtime so that it is destroyed first. It is optional because the table is
  // only ready inside the constructor body.
  std::optional<Dispatcher> dispatcher;
};

// Each row fixes one argument error word for word. With {} the missing key named is title, not
// body, so title is read first; an array payload counts as having no keys. A null is refused for
// title but accepted for tag, and unknown keys such as extra are ignored.
TEST_F(DispatcherTest, ReadsArgumentsWithTheSpecifiedTexts) {
  struct Case {
    std::string command;
    std::string payload;
    std::string expected;
  };
  const std::string notify = "rejected: invalid args `title` for command `system_notify`: ";
  const std::string port = "rejected: invalid args `port` for command `preview_start_tunnel`: ";
  const Case cases[] = {
      {"system_notify", R"({"body":"b"})",
       notify + "command system_notify missing required key title"},
      {"system_notify", R"({})", notify + "command system_notify missing required key title"},
      {"system_notify", R"({"title":null,"body":"b"})",
       notify + "invalid type: null, expected a string"},
      {"system_notify", R"({"title":7,"body":"b"})",
       notify + "invalid type: integer `7`, expected a string"},
      {"system_notify", R"({"title":"a","title":"b","body":"c"})",
       notify + "duplicate field `title`"},
      {"system_notify", R"(["t","b"])",
       notify + "command system_notify missing required key title"},
      {"system_notify", R"({"title":"t"})",
       "rejected: invalid args `body` for command `system_notify`: command system_notify missing "
       "required key body"},
      {"system_notify", R"({"title":"t","body":"b","tag":5})",
       "rejected: invalid args `tag` for command `system_notify`: invalid type: integer `5`, "
       "expected a string"},
      {"system_notify", R"({"title":"t","body":"b","extra":{"x":[1]}})", "null"},
      {"system_notify", R"({"title":"t","body":"b","tag":null})", "null"},
      {"system_set_badge_count", R"({"count":"3"})",
       "rejected: invalid args `count` for command `system_set_badge_count`: invalid type: string "
       "\"3\", expected i64"},
      {"system_set_badge_count", R"({"count":1.5})",
       "rejected: invalid args `count` for command `system_set_badge_count`: invalid type: "
       "floating point `1.5`, expected i64"},
      {"preview_start_tunnel", R"({"port":70000,"localApproval":true})",
       port + "invalid value: integer `70000`, expected u16"},
      {"preview_start_tunnel", R"({"port":"8080","localApproval":true})",
       port + "invalid type: string \"8080\", expected u16"},
      {"preview_start_tunnel", R"({"port":-1,"localApproval":true})",
       port + "invalid value: integer `-1`, expected u16"},
      // The largest port reads; the start itself then refuses for want of approval.
      {"preview_start_tunnel", R"({"port":65535,"localApproval":false})",
       R"({"success":false,"error":"Preview tunnel requires explicit local Desktop approval"})"},
      {"preview_start_tunnel", R"({"port":0,"localApproval":"yes"})",
       "rejected: invalid args `localApproval` for command `preview_start_tunnel`: invalid type: "
       "string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, c.payload), c.expected) << c.command << " " << c.payload;
  }
}

TEST_F(DispatcherTest, UnknownNamesAreNotHandled) {
  // Near misses show that names match exactly: one letter too many, other case, a trailing space.
  // The empty name leaves two spaces in a row in the expected text, "Command  not found".
  for (std::string name : {"exec_tools", "EXEC_TOOL", "get_os_locale ", ""}) {
    EXPECT_EQ(call(name, "{}"), "rejected: Command " + name + " not found");
    bool answered = false;
    // Where dispatch() answers with a rejection, dispatch_command() returns false and leaves the
    // callback uncalled.
    EXPECT_FALSE(dispatcher->dispatch_command({name, "{}", "main"},
                                              [&answered](Outcome) { answered = true; }));
    EXPECT_FALSE(answered);
  }
}

TEST_F(DispatcherTest, NowCommandsAnswerBeforeDispatchReturns) {
  for (std::string name : {"get_os_locale", "system_target_triple"}) {
    // Read straight after dispatch_command() with no wait, so the test holds only if the callback
    // ran inside that call. The ASSERT below guards the dereference that follows it.
    std::optional<Outcome> outcome;
    // Even an unreadable payload: these commands read nothing from it.
    EXPECT_TRUE(dispatcher->dispatch_command(
        {name, "not json", "main"}, [&outcome](Outcome answer) { outcome = std::move(answer); }));
    ASSERT_TRUE(outcome.has_value()) << name;
    EXPECT_TRUE(outcome->ok()) << name;
  }
  // Answers are JSON text, so a string result carries its own quotes.
  EXPECT_EQ(call("system_target_triple", "{}"), fmt::format("\"{}\"", platform::kTargetTriple));
}

TEST_F(DispatcherTest, OverlappingCallsAnswerIndependently) {
  std::promise<void> open;
  // Set before the first dispatch, because the handler reads the gate as soon as it shows "wait".
  notifier->gate = open.get_future().share();
  std::promise<Outcome> first;
  auto first_answer = first.get_future();
  dispatcher->dispatch({"system_notify", R"({"title":"wait","body":"1"})", "main"},
                       [&first](Outcome outcome) { first.set_value(std::move(outcome)); });
  // The later call answers while the earlier one is still held.
  EXPECT_EQ(call("system_notify", R"({"title":"quick","body":"2"})"), "null");
  // Still unanswered after the quick call finished, which proves the two overlapped and did not
  // merely run in turn.
  EXPECT_EQ(first_answer.wait_for(50ms), std::future_status::timeout);
  open.set_value();
  ASSERT_EQ(first_answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(first_answer.get().value(), "null");
  // The held notification is recorded only after the gate opens, so "quick|2" comes first although
  // it was dispatched second.
  EXPECT_EQ(notifier->seen(), (std::vector<std::string>{"quick|2", "wait|1"}));
}

// An empty title or body is present, not missing, so both pass and are recorded as "|". The tag is
// accepted but does not show up in the title or body.
TEST_F(DispatcherTest, NotifyHandsOverTitleAndBodyAndReportsFailures) {
  EXPECT_EQ(call("system_notify", R"({"title":"","body":""})"), "null");
  EXPECT_EQ(call("system_notify", R"({"title":"Hi","body":"there","tag":"t1"})"), "null");
  EXPECT_EQ(notifier->seen(), (std::vector<std::string>{"|", "Hi|there"}));

  // Earlier lines may already be captured, so the test counts from here and expects the failure to
  // add exactly one.
  const auto before = qv::testing::captured_log_lines().size();
  EXPECT_EQ(call("system_notify", R"({"title":"fail","body":"service is gone"})"),
            "rejected: service is gone");
  const auto lines = qv::testing::captured_log_lines();
  ASSERT_EQ(lines.size(), before + 1);
  const auto record = nlohmann::json::parse(lines.back());
  EXPECT_EQ(record["level"], "WARN");
  EXPECT_EQ(record["target"], "quorvantel_desktop::commands::system");
  // Compares the whole object, so an additional field would fail the test as well.
  EXPECT_EQ(record["fields"],
            (nlohmann::json{{"message", "system_notify failed"}, {"error", "service is gone"}}));
}

// Only 3 reaches the badge as a number. Zero, a negative count, null and a missing key each arrive
// as nullopt, and every one of these calls still answers "null".
TEST_F(DispatcherTest, BadgeShowsPositiveCountsAndRemovesOtherwise) {
  for (std::string payload :
       {R"({"count":3})", R"({"count":0})", R"({"count":-1})", R"({"count":null})", R"({})"}) {
    EXPECT_EQ(call("system_set_badge_count", payload), "null") << payload;
  }
  EXPECT_EQ(badge->counts, (std::vector<std::optional<std::int64_t>>{3, std::nullopt, std::nullopt,
                                                                     std::nullopt, std::nullopt}));
}

// The text of the exception becomes the rejection, so the caller gets an answer instead of waiting
// without end.
TEST_F(DispatcherTest, AThrowingHandlerIsRejectedOnce) {
  EXPECT_EQ(call("throws", "{}"), "rejected: handler broke");
}

}  // namespace
}  // namespace qv::dispatch
