// The browser family through the real dispatcher: how each command reads its arguments, and
// that failures travel inside the answer.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "commands/browser.h"
#include "common/hang_guard.h"
#include "main/dispatcher.h"

namespace qv::commands {
namespace {

using Outcome = Result<std::string, std::string>;

// Runs commands by name through a dispatcher and waits for each answer, so a test can compare
// plain strings. Each test gets its own fixture, and so a fresh session state.
class BrowserCommandsTest : public ::testing::Test {
 protected:
  // Uses runtime and state, so both must stay declared before dispatcher; members are initialised
  // in declaration order.
  BrowserCommandsTest() : dispatcher(runtime, browser_commands(state)) {}

  // The answer's JSON text, or "rejected: " and the rejection.
  std::string call(const std::string& name, const std::string& arguments) {
    // The callback shares ownership of the promise, so an answer that comes after the wait has
    // given up still has somewhere to go.
    auto answered = std::make_shared<std::promise<Outcome>>();
    auto answer = answered->get_future();
    dispatcher.dispatch({name, arguments, "main"},
                        [answered](Outcome outcome) { answered->set_value(std::move(outcome)); });
    // A lost answer becomes a failed comparison instead of a test that hangs.
    if (answer.wait_for(qv::testing::kHangGuard) != std::future_status::ready) {
      return "no answer";
    }
    auto outcome = answer.get();
    // Only a rejection gets the prefix. An answer that says "success":false comes back as it is,
    // which lets the tests tell the two apart.
    return outcome ? outcome.value() : "rejected: " + outcome.error();
  }

  Runtime runtime;
  std::shared_ptr<BrowserRuntimeState> state = std::make_shared<BrowserRuntimeState>();
  dispatch::Dispatcher dispatcher;
};

// None of these argument objects can be decoded, and the whole message is compared, wording
// included. A missing args key and a null one differ: the first is a missing key, the second a
// value of the wrong type.
TEST_F(BrowserCommandsTest, ABadArgumentObjectRejectsTheCall) {
  const struct {
    std::string name;
    std::string arguments;
    std::string expected;
  } cases[] = {
      {"browser_click", "{}",
       "rejected: invalid args `args` for command `browser_click`: command browser_click missing "
       "required key args"},
      {"browser_click", R"({"args": []})",
       "rejected: invalid args `args` for command `browser_click`: invalid type: sequence, "
       "expected struct BrowserClickArgs"},
      {"browser_click", R"({"args": {"sessionId": "s"}})",
       "rejected: invalid args `args` for command `browser_click`: missing field `selector`"},
      {"browser_type", R"({"args": {"sessionId": "s", "sessionId": "t", "selector": "a"}})",
       "rejected: invalid args `args` for command `browser_type`: duplicate field `sessionId`"},
      {"browser_screenshot", R"({"args": {"sessionId": "s", "fullPage": "yes"}})",
       "rejected: invalid args `args` for command `browser_screenshot`: invalid type: string "
       "\"yes\", expected a boolean"},
      {"browser_create_session", R"({"args": "about:blank"})",
       "rejected: invalid args `args` for command `browser_create_session`: invalid type: string "
       "\"about:blank\", expected struct BrowserCreateSessionArgs"},
      {"browser_get_elements", R"({"args": null})",
       "rejected: invalid args `args` for command `browser_get_elements`: invalid type: null, "
       "expected struct BrowserGetElementsArgs"},
  };
  // The name and arguments are printed on a mismatch, since several cases share one command.
  for (const auto& [name, arguments, expected] : cases) {
    EXPECT_EQ(call(name, arguments), expected) << name << " " << arguments;
  }
}

// These arguments decode, so the failure comes from the command itself. The calls also show that
// an unknown key such as "x" is ignored, a null fullPage is accepted and an empty text is allowed.
TEST_F(BrowserCommandsTest, AnUnknownSessionIsAFailedAnswerNotARejection) {
  // Compared as text, so the key order and the compact form are checked too.
  const std::string missing = R"({"success":false,"error":"browser session not found: nope"})";
  const std::pair<std::string, std::string> calls[] = {
      {"browser_navigate", R"({"args": {"sessionId": "nope", "url": "about:blank", "x": 1}})"},
      {"browser_screenshot", R"({"args": {"sessionId": "nope", "fullPage": null}})"},
      {"browser_click", R"({"args": {"sessionId": "nope", "selector": "a"}})"},
      {"browser_type", R"({"args": {"sessionId": "nope", "selector": "a", "text": ""}})"},
      {"browser_get_elements", R"({"args": {"sessionId": "nope"}})"},
      {"browser_close_session", R"({"args": {"sessionId": "nope"}})"},
  };
  for (const auto& [name, arguments] : calls) {
    EXPECT_EQ(call(name, arguments), missing) << name;
  }
  // The address is checked before the session is looked up.
  EXPECT_EQ(call("browser_navigate", R"({"args": {"sessionId": "nope", "url": "javascript:x"}})"),
            R"({"success":false,"error":"unsupported browser url scheme: javascript"})");
}

}  // namespace
}  // namespace qv::commands
