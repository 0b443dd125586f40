/*
 * Checks how conversation requests are built and how their replies are judged, along with the
 * usage summary. The first two tests need no server: one builds the query string, the other
 * decodes the arguments from JSON. The rest set a route on the fixture's server, run a command,
 * compare its outcome as "value:" or "error:" text and then look at the last request received. A
 * rejected reply therefore still shows what was sent.
 */
#include "gateway_rest/conversations.h"

#include <gtest/gtest.h>

#include "gateway_rest/rest_fixture.h"

namespace qv::gateway {
namespace {

using testing::ServerReply;

TEST(ConversationsQuery, ClampsTheLimitAndTrimsAndEncodesTheOwnerSurface) {
  struct Case {
    std::optional<std::uint32_t> limit;
    std::optional<std::string> owner_surface;
    std::string query;
  };
  // A missing limit becomes 50 and others are clamped to 1 through 100, so 0 gives 1 and 250 gives
  // 100. The owner surface is trimmed, including the UTF-8 no-break and ideographic spaces, then
  // percent-encoded; a blank one drops the parameter. The literal is split after \xA0 because the
  // letters "de" would otherwise be read as more hex digits.
  const Case cases[] = {
      {{}, {}, "page=1&limit=50"},
      {0, {}, "page=1&limit=1"},
      {1, {}, "page=1&limit=1"},
      {99, {}, "page=1&limit=99"},
      {100, {}, "page=1&limit=100"},
      {250, {}, "page=1&limit=100"},
      {4294967295u, {}, "page=1&limit=100"},
      {{}, "desktop", "page=1&limit=50&ownerSurface=desktop"},
      {{}, "  desktop \t", "page=1&limit=50&ownerSurface=desktop"},
      {{},
       "\xC2\xA0"
       "desk top/x\xE3\x80\x80",
       "page=1&limit=50&ownerSurface=desk%20top%2Fx"},
      {{}, "", "page=1&limit=50"},
      {{}, " \n ", "page=1&limit=50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conversations_query({"https://gw", "t", c.limit, c.owner_surface}), c.query)
        << c.owner_surface.value_or("<none>");
  }
}

TEST(ConversationsArgs, LimitMustBeAnUnsigned32BitInteger) {
  struct Case {
    std::string args;
    std::string outcome;
  };
  // Null counts as absent. 4294967295 is the largest value that fits and decodes, though the query
  // later cuts it to 100; one more is refused here.
  const Case cases[] = {
      {R"({"gatewayUrl":"g","accessToken":"t"})", "ok"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":null,"ownerSurface":null})", "ok"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":4294967295})", "ok"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":2.5})",
       "invalid type: floating point `2.5`, expected u32"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"gatewayUrl":"g","accessToken":"t","limit":"5"})",
       "invalid type: string \"5\", expected u32"},
  };
  for (const auto& c : cases) {
    const auto args = json::decode_text<ChatConversationsArgs>(c.args);
    // The whole error text is compared, so its wording is part of what callers can rely on.
    EXPECT_EQ(args.ok() ? "ok" : args.error(), c.outcome) << c.args;
  }
}

class ConversationsTest : public testing::RestFixture {
 protected:
  std::string list(std::optional<std::uint32_t> limit, std::optional<std::string> surface) {
    const auto answer = run([&](RestClient& rest, const std::string& base) {
      return chat_conversations(rest, {base, "tok", limit, surface});
    });
    return testing::outcome_text(answer);
  }
  std::string remove(std::string id) {
    return testing::outcome_text(run([&](RestClient& rest, const std::string& base) {
      return chat_delete_conversation(rest, {base, "tok", id});
    }));
  }
  // Needs at least one received request, since back() on an empty vector is undefined. received()
  // returns a copy, so the target is returned by value.
  std::string last_target() const { return server.received().back().target; }
};

TEST_F(ConversationsTest, ListSendsTheQueryAndNeedsData) {
  server.route("GET", "/api/chat/conversations", ServerReply(200, R"({"success":true})"));
  // Success without data is not enough for the list, and the null data below fares no better.
  EXPECT_EQ(list(250, " a&b "), "error:Unexpected response shape (HTTP 200)");
  // The ampersand must be encoded, or "b" would be read as a separate parameter.
  EXPECT_EQ(last_target(), "/api/chat/conversations?page=1&limit=100&ownerSurface=a%26b");
  server.route("GET", "/api/chat/conversations",
               ServerReply(200, R"({"success":true,"data":null})"));
  EXPECT_EQ(list(0, {}), "error:Unexpected response shape (HTTP 200)");
  EXPECT_EQ(last_target(), "/api/chat/conversations?page=1&limit=1");
}

TEST_F(ConversationsTest, DeleteEncodesTheIdAsOneSegmentAndJudgesTheReply) {
  struct Case {
    std::string id;
    std::string target;
    ServerReply reply;
    std::string outcome;
  };
  const std::string path = "/api/chat/conversations/";
  // An empty or whitespace-only body counts as deleted on a 2xx status, but not on 404. Any other
  // body must be an envelope: "{}" has the wrong shape, a failure gives its message, or the bare
  // status when it has none, and data beside success is ignored.
  const Case cases[] = {
      {"a/b c", path + "a%2Fb%20c", ServerReply(204, ""), "value:null"},
      {"", path, ServerReply(200, " \r\n"), "value:null"},
      {"c1", path + "c1", ServerReply(200, "{}"), "error:Unexpected response shape (HTTP 200)"},
      {"c1", path + "c1", ServerReply(404, ""), "error:Unexpected response shape (HTTP 404)"},
      {"c1", path + "c1",
       ServerReply(404, R"({"success":false,"error":{"message":"Conversation not found"}})"),
       "error:Conversation not found"},
      {"c1", path + "c1", ServerReply(200, R"({"success":false})"), "error:HTTP 200"},
      {"c1", path + "c1", ServerReply(200, R"({"success":true,"data":{"deleted":1}})"),
       "value:null"},
  };
  for (const auto& c : cases) {
    // The test server routes by path; an id with an encoded slash keeps its own route.
    server.route("DELETE", c.target, c.reply);
    EXPECT_EQ(remove(c.id), c.outcome) << c.id;
    // Unencoded, the slash in "a/b c" would split the id into two path segments.
    EXPECT_EQ(last_target(), c.target);
  }
}

TEST_F(ConversationsTest, UsageAndBillingAnswerTheBodyAndIgnoreMessagesOnFailure) {
  server.route("GET", "/api/usage/summary",
               ServerReply(200, R"({"success":false,"error":{"message":"no plan"}})"));
  const auto usage = [](RestClient& rest, const std::string& base) {
    return usage_summary(rest, {base, ""});
  };
  // A 200 body is answered as it is, even with success false; only the keys are reordered, error
  // before success.
  EXPECT_EQ(testing::outcome_text(run(usage)),
            R"(value:{"error":{"message":"no plan"},"success":false})");
  // An empty token still sends the header, with nothing after the space.
  EXPECT_EQ(server.received().back().headers.at("authorization"), "Bearer ");
  server.route("GET", "/api/usage/summary",
               ServerReply(401, R"({"success":false,"error":{"message":"expired"}})"));
  // On an error status the body's message "expired" is left out and only the status is reported.
  EXPECT_EQ(testing::outcome_text(run(usage)), "error:HTTP 401");
}

}  // namespace
}  // namespace qv::gateway
