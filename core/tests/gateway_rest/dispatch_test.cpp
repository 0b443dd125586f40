// The gateway REST family as the page reaches it: by name through the dispatcher.

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "commands/gateway_rest_commands.h"
#include "common/http_test_server.h"
#include "gateway_rest/rest_fixture.h"
#include "main/dispatcher.h"

namespace qv::commands {
namespace {

using qv::testing::HttpTestServer;
using namespace std::chrono_literals;

// Each test owns its server, runtime and dispatcher, so routes and recorded requests do not carry
// over from one test to the next.
class GatewayRestDispatch : public ::testing::Test {
 protected:
  // The body runs after the members below exist, which is why the dispatcher is an optional filled
  // here: it needs the runtime and a command table built from services whose options are already
  // set. The hanging route further down can answer within its ten-second wait only because these
  // options end a stalled request sooner than that.
  GatewayRestDispatch() {
    GatewayRestServices services;
    services.options = gateway::testing::test_options();
    dispatcher.emplace(runtime, gateway_rest_commands(services));
  }

  // Turns the callback answer into a plain string: the answer text on success, or the error after
  // "rejected: ". The callback holds a reference to the local promise, so this function must not
  // return before the answer comes. EXPECT_EQ only records a late answer and goes on, and get()
  // then blocks until the callback has run.
  std::string call(std::string name, std::string payload) {
    std::promise<Result<std::string, std::string>> answered;
    auto answer = answered.get_future();
    dispatcher->dispatch({std::move(name), std::move(payload), "main"},
                         [&answered](auto outcome) { answered.set_value(std::move(outcome)); });
    EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
    auto outcome = answer.get();
    return outcome ? outcome.value() : "rejected: " + outcome.error();
  }

  // The extra text is pasted in unchanged before the closing brace, so it must start with its own
  // comma, as in `,"conversationId":"x"`. The slash added to the address makes the commands drop
  // it again, or the targets would start with two slashes.
  std::string auth_payload(const std::string& extra = "") const {
    return R"({"gatewayUrl":")" + server.base_url() + R"(/","accessToken":"tok")" + extra + "}";
  }

  // Members are destroyed in reverse order: the dispatcher goes first, while the runtime it was
  // built with and the server still exist.
  HttpTestServer server;
  Runtime runtime;
  std::optional<dispatch::Dispatcher> dispatcher;
};

TEST_F(GatewayRestDispatch, ArgumentsAreReadByKeyBeforeAnyRequest) {
  struct Case {
    std::string name;
    std::string payload;
    std::string answer;
  };
  const std::string prefix = "rejected: invalid args ";
  // Most rows spoil one argument and leave the others readable, so the answer has to name that
  // key. A missing key and a null one give different texts. The limit must fit 32 unsigned bits:
  // 4294967296 is 2^32, one more than the largest value, and is refused just as -1 is.
  const Case cases[] = {
      {"usage_summary", R"({"accessToken":"t"})",
       prefix + "`gatewayUrl` for command `usage_summary`: command usage_summary missing "
                "required key gatewayUrl"},
      {"api_keys_list", R"({"gatewayUrl":"g","accessToken":null})",
       prefix + "`accessToken` for command `api_keys_list`: invalid type: null, expected a string"},
      {"chat_conversations", R"({"gatewayUrl":"g","accessToken":"t","limit":-1})",
       prefix + "`limit` for command `chat_conversations`: invalid value: integer `-1`, "
                "expected u32"},
      {"chat_conversations", R"({"gatewayUrl":"g","accessToken":"t","limit":2.5})",
       prefix + "`limit` for command `chat_conversations`: invalid type: floating point `2.5`, "
                "expected u32"},
      {"chat_conversations", R"({"gatewayUrl":"g","accessToken":"t","limit":4294967296})",
       prefix + "`limit` for command `chat_conversations`: invalid value: integer `4294967296`, "
                "expected u32"},
      {"models_catalog", R"({"gatewayUrl":"g","accessToken":"t","clientRole":5})",
       prefix + "`clientRole` for command `models_catalog`: invalid type: integer `5`, expected "
                "a string"},
      {"update_model_selection", R"({"gatewayUrl":"g","accessToken":"t","provider":"p"})",
       prefix + "`model` for command `update_model_selection`: command update_model_selection "
                "missing required key model"},
      {"chat_delete_conversation",
       R"({"gatewayUrl":"g","accessToken":"t","conversationId":"a","conversationId":"b"})",
       prefix + "`conversationId` for command `chat_delete_conversation`: duplicate field "
                "`conversationId`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.name, c.payload), c.answer) << c.payload;
  }
  EXPECT_TRUE(server.received().empty());
}

// Answers are compared as text, so member order counts. The reply lists `models` first and carries
// an unknown `extra`; the answer starts with `provider`, drops the unknown member and writes the
// absent category as null.
TEST_F(GatewayRestDispatch, AnswersAreWrittenInTheRecordsOrder) {
  server.route("GET", "/api/models/providers",
               HttpTestServer::Reply(200, R"({"providers":[{"models":[{"label":"L","value":"v"}],)"
                                          R"("defaultModel":"m","isEnabled":true,)"
                                          R"("displayName":"P","provider":"p","extra":1}]})"));
  EXPECT_EQ(
      call("models_providers", auth_payload()),
      R"({"providers":[{"provider":"p","displayName":"P","isEnabled":true,"defaultModel":"m",)"
      R"("models":[{"value":"v","label":"L","category":null}]}]})");
  server.route(
      "GET", "/api/chat/conversations",
      HttpTestServer::Reply(200, R"({"success":true,"data":{"total":0,"conversations":[]}})"));
  // A null limit counts as absent and becomes 50, and the owner surface loses its outer spaces
  // before it enters the query.
  EXPECT_EQ(call("chat_conversations", auth_payload(R"(,"limit":null,"ownerSurface":" desktop ")")),
            R"({"conversations":[],"total":0})");
  EXPECT_EQ(server.received().back().target,
            "/api/chat/conversations?page=1&limit=50&ownerSurface=desktop");
  // A 204 has no body to read, so the deletion answers with the JSON text null.
  server.route("DELETE", "/api/chat/conversations/x", HttpTestServer::Reply(204));
  EXPECT_EQ(call("chat_delete_conversation", auth_payload(R"(,"conversationId":"x")")), "null");
}

// The first call is still waiting on its hanging route when the second is dispatched. Each has its
// own promise, so an answer delivered to the wrong callback would show up as the wrong text.
TEST_F(GatewayRestDispatch, OverlappingCallsEachGetTheirOwnAnswer) {
  server.route("GET", "/api/usage/summary", HttpTestServer::Reply::hanging());
  server.route("GET", "/api/billing/portal", HttpTestServer::Reply(200, R"({"url":"u"})"));
  std::promise<Result<std::string, std::string>> slow;
  auto slow_answer = slow.get_future();
  dispatcher->dispatch({"usage_summary", auth_payload(), "main"},
                       [&slow](auto outcome) { slow.set_value(std::move(outcome)); });
  EXPECT_EQ(call("billing_portal", auth_payload()), R"({"url":"u"})");
  ASSERT_EQ(slow_answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(slow_answer.get().error(), "Network request failed");
}

}  // namespace
}  // namespace qv::commands
