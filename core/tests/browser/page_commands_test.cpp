// The page commands' handling of what a page target answers, against a scripted target
// (fixtures/browser/fake-devtools.mjs) that answers each method with a given result.

#include "browser/page_commands.h"

#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "browser_test_support.h"
#include "common/announcing_child.h"

namespace qv::browser {
namespace {

using nlohmann::json;
using testing::error_of;
using testing::run;

// An evaluation's answer whose remote object carries value.
json evaluated(const json& value) {
  return {{"result", {{"type", "object"}, {"value", value}}}};
}

// Each test scripts a target, runs one page command against session "s", and compares the
// resulting JSON or error text. The state outlives each script call, so only the session's address
// changes between the cases of one test.
class PageCommandsTest : public ::testing::Test {
 protected:
  // Points the session "s" at a fresh target that answers methods with these results.
  void script(const json& results) {
    // The results travel to the child as a JSON command line argument. The new child has started
    // and announced itself before the assignment destroys the previous one, so a loop can call
    // script once per case.
    m_target = std::make_unique<qv::testing::AnnouncingChild>(std::vector<std::string>{
        "node", testing::fixture("fake-devtools.mjs").string(), results.dump()});
    BrowserProcessSession session;
    session.websocket_url = fmt::format("ws://127.0.0.1:{}/devtools/page/S",
                                        m_target->announcement().at("port").get<int>());
    // Loops insert under the same key again and rely on the new session taking the place of the
    // old one, whose target has already been stopped.
    state.insert("s", std::move(session));
  }

  // A successful answer is dereferenced without a check, so it must carry a result; a failure
  // without an error text becomes an empty string.
  std::string answer_of(const ToolExecResult& answer) {
    return answer.success ? answer.result->dump() : answer.error.value_or("");
  }

  Runtime runtime;
  BrowserRuntimeState state;

 private:
  std::unique_ptr<qv::testing::AnnouncingChild> m_target;
};

TEST_F(PageCommandsTest, AScreenshotIsAnsweredEvenWhenThePageCannotSayWhatItIs) {
  // Runtime.evaluate is left out of this script, so title and url come back as null while the
  // screenshot itself is still delivered.
  script({{"Page.enable", json::object()}, {"Page.captureScreenshot", {{"data", "iVBORw0K"}}}});
  EXPECT_EQ(answer_of(run(runtime, browser_screenshot(state, {"s", false}))),
            R"({"screenshot":"iVBORw0K","sessionId":"s","title":null,"url":null})");

  // An empty title is still a string and is kept, whereas a url of 5 is not a string and turns
  // into null.
  script({{"Page.enable", json::object()},
          {"Page.captureScreenshot", {{"data", "iVBORw0K"}}},
          {"Runtime.evaluate", evaluated({{"title", ""}, {"url", 5}})}});
  EXPECT_EQ(answer_of(run(runtime, browser_screenshot(state, {"s", std::nullopt}))),
            R"({"screenshot":"iVBORw0K","sessionId":"s","title":"","url":null})");

  script({{"Page.enable", json::object()}, {"Page.captureScreenshot", {{"data", ""}}}});
  EXPECT_EQ(error_of(run(runtime, browser_screenshot(state, {"s", std::nullopt}))),
            "browser response missing data");
}

TEST_F(PageCommandsTest, AClickNeedsBothCoordinatesOfTheElementsCentre) {
  // x is checked before y, so an array, which has neither, is reported as missing x. A coordinate
  // must be a JSON number: the string "1" counts as missing. A result without a value means that
  // the selector matched nothing.
  const std::pair<json, std::string> cases[] = {
      {{{"result", {{"type", "undefined"}}}}, "selector not found: #a"},
      {evaluated({{"y", 1}}), "selector center missing x"},
      {evaluated({{"x", "1"}, {"y", 1}}), "selector center missing x"},
      {evaluated({{"x", 1.5}}), "selector center missing y"},
      {evaluated(json::array({1, 2})), "selector center missing x"},
  };
  for (const auto& [centre, expected] : cases) {
    script({{"Runtime.evaluate", centre}});
    EXPECT_EQ(error_of(run(runtime, browser_click(state, {"s", "#a"}))), expected) << centre;
  }
  // Fractional and whole numbers are both accepted as coordinates.
  script({{"Runtime.evaluate", evaluated({{"x", 1.5}, {"y", 2}})},
          {"Input.dispatchMouseEvent", json::object()}});
  EXPECT_EQ(answer_of(run(runtime, browser_click(state, {"s", "#a"}))),
            R"({"clicked":true,"selector":"#a","sessionId":"s"})");
}

TEST_F(PageCommandsTest, ASurveyCarriesThePagesListsAsTheyAre) {
  // Only an absent list is replaced by an empty one. A value that is present passes through
  // without a type check, which is why elements can come back as 5.
  const std::pair<json, std::string> cases[] = {
      {{{"result", {{"type", "undefined"}}}},
       R"({"elements":[],"sessionId":"s","suggestions":[]})"},
      {evaluated({{"elements", 5}}), R"({"elements":5,"sessionId":"s","suggestions":[]})"},
      {evaluated(
           {{"elements", json::array({json{{"label", "A"}}})}, {"suggestions", json::array()}}),
       R"({"elements":[{"label":"A"}],"sessionId":"s","suggestions":[]})"},
  };
  for (const auto& [survey, expected] : cases) {
    script({{"Runtime.evaluate", survey}});
    EXPECT_EQ(answer_of(run(runtime, browser_get_elements(state, {"s", std::nullopt}))), expected)
        << survey;
  }
}

TEST_F(PageCommandsTest, TypingLeavesTheFocusScriptsValueUnread) {
  // The focus script answers false here, yet the command must still report the text as typed.
  script({{"Runtime.evaluate", evaluated(false)}, {"Input.insertText", json::object()}});
  EXPECT_EQ(answer_of(run(runtime, browser_type(state, {"s", "#a", ""}))),
            R"({"selector":"#a","sessionId":"s","typed":true})");
}

}  // namespace
}  // namespace qv::browser
