/*
 * Exercises one command exchange over a DevTools websocket and the two helpers that read what
 * comes back. The fixture starts a node child, builds the page address from the port it announces,
 * and sends commands through a Runtime; answers and errors are then compared as text. The
 * remaining tests need no scripted child: one dials a port that refuses, the others feed
 * hand-written JSON to the helpers. Command numbers come from one shared counter, so tests compare
 * them with each other and not with fixed values.
 */
#include "browser/devtools_channel.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "browser_test_support.h"
#include "common/announcing_child.h"
#include "common/http_test_server.h"

namespace qv::browser {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::run;

// A scripted page target (fixtures/browser/fake-devtools.mjs) that answers by method name.
class DevToolsChannelTest : public ::testing::Test {
 protected:
  // AnnouncingChild's constructor returns only after the child's JSON line has been read, so the
  // port is known here without further waiting. A line without a port makes at() throw and the
  // test fail during setup.
  DevToolsChannelTest()
      : m_peer({"node", testing::fixture("fake-devtools.mjs").string()}),
        m_url(fmt::format("ws://127.0.0.1:{}/devtools/page/FAKE",
                          m_peer.announcement().at("port").get<int>())) {}

  Result<json> send(const std::string& method, json params = json::object(),
                    std::chrono::milliseconds timeout = kCommandTimeout) {
    return run(runtime, send_devtools_command(m_url, method, std::move(params), timeout));
  }

  const std::string& url() const { return m_url; }

  // Folds success and failure into one string, so that a table row can expect either. An answer
  // shows as compact JSON, such as {"answered":true}, and an error as its bare text.
  static std::string text_of(const Result<json>& answer) {
    return answer ? answer.value().dump() : answer.error();
  }

  Runtime runtime;

 private:
  // Must stay declared above m_url: members are initialised in declaration order, and the address
  // is built from this child's announcement.
  qv::testing::AnnouncingChild m_peer;
  std::string m_url;
};

TEST_F(DevToolsChannelTest, AnswersTheMatchingResultPastEveryOtherFrame) {
  const std::pair<std::string, std::string> cases[] = {
      {"Test.eventFirst", R"({"answered":true})"},
      {"Test.binaryFirst", R"({"answered":true})"},
      {"Test.floatId", R"({"answered":true})"},
      {"Test.noResult", "{}"},
  };
  for (const auto& [method, expected] : cases) {
    EXPECT_EQ(text_of(send(method)), expected) << method;
  }
}

TEST_F(DevToolsChannelTest, FailsWithTheChannelsTexts) {
  // The first two rows expect the peer's error as JSON text after the prefix: a null error still
  // fails the command and prints as null, and an object keeps both its code and its message.
  const std::pair<std::string, std::string> cases[] = {
      {"Test.errorNull", "browser command Test.errorNull failed: null"},
      {"Test.errorObject",
       R"(browser command Test.errorObject failed: {"code":-32601,"message":"'Nope' wasn't found"})"},
      {"Test.close", "browser websocket closed during Test.close"},
  };
  for (const auto& [method, expected] : cases) {
    EXPECT_EQ(text_of(send(method)), expected) << method;
  }
  // A frame that is not JSON ends the command, although its answer follows.
  EXPECT_EQ(text_of(send("Test.notJson")).rfind("invalid browser websocket payload: ", 0), 0U);
}

TEST_F(DevToolsChannelTest, APeerThatNeverAnswersEndsTheCommandAtItsTimer) {
  EXPECT_EQ(text_of(send("Test.silence", json::object(), 300ms)),
            "browser command timed out: Test.silence");
}

TEST_F(DevToolsChannelTest, SendsOneFrameOfSortedKeysNumberedFromTheSharedCounter) {
  // The keys are out of order at both levels on purpose. nlohmann::json keeps object members
  // sorted, so the frame must show alpha before zeta and x before y.
  json params = {{"zeta", 1}, {"alpha", {{"y", true}, {"x", nullptr}}}};
  const auto first = send("Test.echo", params);
  const auto second = send("Test.echo", params);
  ASSERT_TRUE(first.ok() && second.ok()) << text_of(first) << text_of(second);
  // The peer hands back the frame it received as a string, so its exact text can be checked and
  // not just its parsed meaning.
  const std::string sent = first.value().at("received");
  const auto id = json::parse(sent).at("id").get<std::uint64_t>();
  // Doubled braces are fmt's escape for a single one; only the pair after "id": is filled in. With
  // id 7 the expected text is
  // {"id":7,"method":"Test.echo","params":{"alpha":{"x":null,"y":true},"zeta":1}}.
  EXPECT_EQ(sent, fmt::format(R"({{"id":{},"method":"Test.echo","params":{{"alpha":{{"x":null,)"
                              R"("y":true}},"zeta":1}}}})",
                              id));
  EXPECT_EQ(json::parse(second.value().at("received").get<std::string>()).at("id"), id + 1);
  // Reading the counter also takes a number: if the commands used 7 and 8, this call gives 9.
  // Anything else drawing a number in between would break this check.
  EXPECT_EQ(next_browser_id(), id + 2);
}

TEST_F(DevToolsChannelTest, CommandsRunAtOnceEachGetTheirOwnAnswer) {
  std::vector<std::future<std::optional<Result<json>>>> answers;
  for (int i = 0; i < 4; ++i) {
    // The lambda captures nothing and takes its arguments by value, so they live in the
    // coroutine's own frame. Captures would belong to the lambda object, which is gone at the end
    // of each pass while the coroutine may still be running.
    auto one = [](std::string url,
                  json params) -> boost::asio::awaitable<std::optional<Result<json>>> {
      co_return co_await send_devtools_command(std::move(url), "Test.echo", std::move(params));
    };
    answers.push_back(boost::asio::co_spawn(runtime.executor(), one(url(), json{{"call", i}}),
                                            boost::asio::use_future));
  }
  // Waiting starts only after all four commands have been spawned, so they can overlap. Whatever
  // order the replies arrive in, future 2 must hold the echo of call 2.
  for (int i = 0; i < 4; ++i) {
    auto answer = answers[static_cast<std::size_t>(i)].get();
    ASSERT_TRUE(answer && answer->ok());
    const auto request = json::parse(answer->value().at("received").get<std::string>());
    EXPECT_EQ(request.at("params").at("call"), i);
  }
}

TEST(DevToolsChannel, AFailedConnectionUsesNoCommandNumber) {
  Runtime runtime;
  // This takes a number itself. If it is 7 and the failed connection draws none, the last call in
  // the test gives 8.
  const auto before = next_browser_id();
  const auto answer = run(
      runtime, send_devtools_command(
                   fmt::format("ws://127.0.0.1:{}/devtools/page/GONE", qv::testing::refused_port()),
                   "Page.enable", json::object()));
  ASSERT_FALSE(answer.ok());
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix check; the reason that follows the prefix is left open.
  EXPECT_EQ(answer.error().rfind("failed to connect to browser DevTools websocket: ", 0), 0U)
      << answer.error();
  EXPECT_EQ(next_browser_id(), before + 1);
}

TEST(RequiredResponseString, AnswersOnlyANonEmptyStringMember) {
  // An absent member, an empty string and a number all give the same error. The last two rows
  // contain the word data but are an array and a plain string, so they have no member of that
  // name.
  const std::pair<json, std::string> cases[] = {
      {json{{"data", "iVBOR"}}, "iVBOR"},
      {json{{"data", ""}}, "browser response missing data"},
      {json{{"data", 5}}, "browser response missing data"},
      {json{{"other", "x"}}, "browser response missing data"},
      {json::array({"data"}), "browser response missing data"},
      {json("data"), "browser response missing data"},
  };
  for (const auto& [value, expected] : cases) {
    const auto answer = required_response_string(value, "data");
    EXPECT_EQ(answer ? answer.value() : answer.error(), expected) << value;
  }
}

TEST(ExtractEvaluateValue, PassesAResultThroughAndNamesAThrownException) {
  const json plain = {{"result", {{"type", "number"}, {"value", 2}}}};
  // The rows fix an order of preference: the exception's description, then its value if that is a
  // string, then the text, then a fixed phrase. A value of 42 is passed over in favour of
  // Uncaught, while an empty text still counts as present and leaves nothing after the colon.
  // Without exceptionDetails the whole input comes back, not just the value 2.
  const std::pair<json, std::string> cases[] = {
      {plain, plain.dump()},
      {json("not an object"), R"("not an object")"},
      {json{{"exceptionDetails", {{"text", "Uncaught"}}}},
       "browser runtime evaluation failed: Uncaught"},
      {json{{"exceptionDetails",
             {{"text", "Uncaught"},
              {"exception", {{"description", "Error: selector not found"}, {"value", "v"}}}}}},
       "browser runtime evaluation failed: Error: selector not found"},
      {json{
           {"exceptionDetails", {{"text", "Uncaught"}, {"exception", {{"value", "thrown text"}}}}}},
       "browser runtime evaluation failed: thrown text"},
      {json{{"exceptionDetails", {{"text", "Uncaught"}, {"exception", {{"value", 42}}}}}},
       "browser runtime evaluation failed: Uncaught"},
      {json{{"exceptionDetails", json::object()}},
       "browser runtime evaluation failed: unknown runtime exception"},
      {json{{"exceptionDetails", {{"lineNumber", 0}}}},
       "browser runtime evaluation failed: unknown runtime exception"},
      {json{{"exceptionDetails", {{"text", ""}}}}, "browser runtime evaluation failed: "},
  };
  for (const auto& [evaluated, expected] : cases) {
    const auto answer = extract_evaluate_value(evaluated);
    EXPECT_EQ(answer ? answer.value().dump() : answer.error(), expected) << evaluated;
  }
}

}  // namespace
}  // namespace qv::browser
