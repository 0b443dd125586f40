/*
 * Checks the layer beneath the gateway commands: how replies are read, how addresses are built,
 * and which text a failure ends up with. The reader tests pass hand-made replies straight to the
 * functions and need no server. The client tests send real requests through the fixture's server,
 * then look at both the answer and the request the server recorded. Results are flattened to
 * strings starting with "value:" or "error:", so one comparison covers success and failure alike.
 */
#include <gtest/gtest.h>

#include "gateway_rest/rest_client.h"
#include "gateway_rest/rest_fixture.h"

namespace qv::gateway {
namespace {

// Ok carries no value to dump, so the choice must be made with if constexpr: the branch that calls
// dump() is then not instantiated for it.
template <class T>
std::string text_of(const Result<T>& result) {
  if (!result.ok())
    return "error:" + result.error();
  if constexpr (std::is_same_v<T, Ok>) {
    return "ok";
  } else {
    return "value:" + result.value().dump();
  }
}

// Runs every reply through three readers, because they test things in different orders. The
// envelope readers parse the body first and look at the status afterwards; the plain-body reader
// checks the status first. An HTML page with status 502 is therefore an unexpected shape to the
// former and "HTTP 502" to the latter.
TEST(GatewayReaders, ReadRepliesInTheirOwnOrderOfTests) {
  struct Case {
    long status;
    std::string body;
    std::string envelope_data;
    std::string envelope_ok;
    std::string json_body;
  };
  const std::string shape200 = "error:Unexpected response shape (HTTP 200)";
  // An envelope needs a boolean `success`, and an `error` without a message makes it unreadable.
  // Status and flag must both report success: a 500 with `success` true still fails. Only the data
  // reader needs `data`, and it treats null as missing but accepts 0. A repeated `success` is
  // refused, whereas a repeated key inside the data keeps its last value, so k becomes 2. An empty
  // 204 passes the plain reader's status check and then fails as unreadable.
  const Case cases[] = {
      {200, R"({"success":true,"data":{"b":1,"a":[2]}})", R"(value:{"a":[2],"b":1})", "ok",
       R"(value:{"data":{"a":[2],"b":1},"success":true})"},
      {200, R"({"success":true})", shape200, "ok", R"(value:{"success":true})"},
      {200, R"({"success":true,"data":null,"error":null})", shape200, "ok",
       R"(value:{"data":null,"error":null,"success":true})"},
      {200, R"({"success":true,"data":0,"error":null})", "value:0", "ok",
       R"(value:{"data":0,"error":null,"success":true})"},
      {200, R"({"success":true,"data":1,"error":{"message":"ignored"}})", "value:1", "ok",
       R"(value:{"data":1,"error":{"message":"ignored"},"success":true})"},
      {200, R"({"success":false})", "error:HTTP 200", "error:HTTP 200",
       R"(value:{"success":false})"},
      {401, R"({"success":false,"error":{"message":"Token expired","code":"AUTH_EXPIRED"}})",
       "error:Token expired", "error:Token expired", "error:HTTP 401"},
      {500, R"({"success":true,"data":{"x":1}})", "error:HTTP 500", "error:HTTP 500",
       "error:HTTP 500"},
      {502, "<html><body>Bad gateway</body></html>", "error:Unexpected response shape (HTTP 502)",
       "error:Unexpected response shape (HTTP 502)", "error:HTTP 502"},
      {200, "<html></html>", shape200, shape200, shape200},
      {200, "", shape200, shape200, shape200},
      {200, R"({"success":"true","data":1})", shape200, shape200,
       R"(value:{"data":1,"success":"true"})"},
      {200, R"({"data":1})", shape200, shape200, R"(value:{"data":1})"},
      {200, R"({"success":true,"success":true,"data":1})", shape200, shape200,
       R"(value:{"data":1,"success":true})"},
      {400, R"({"success":false,"error":{"code":"X"}})",
       "error:Unexpected response shape (HTTP 400)", "error:Unexpected response shape (HTTP 400)",
       "error:HTTP 400"},
      {200, R"({"success":true,"data":1} trailing)", shape200, shape200, shape200},
      {200, R"({"success":true,"data":{"k":1,"k":2}})", R"(value:{"k":2})", "ok",
       R"(value:{"data":{"k":2},"success":true})"},
      {204, "", "error:Unexpected response shape (HTTP 204)",
       "error:Unexpected response shape (HTTP 204)", "error:Unexpected response shape (HTTP 204)"},
  };
  for (const auto& c : cases) {
    const Reply reply{c.status, c.body};
    // Names the row in a failure message, since the three checks below share one line each for the
    // whole table.
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    EXPECT_EQ(text_of(read_envelope_any(reply)), c.envelope_data);
    EXPECT_EQ(text_of(read_envelope_ok(reply)), c.envelope_ok);
    EXPECT_EQ(text_of(read_json_body<nlohmann::json>(reply)), c.json_body);
  }
}

// The limit counts every open bracket, the envelope's own object included. An array nested 128
// deep is readable alone, but as envelope data it sits at level 129 and is refused.
TEST(GatewayReaders, NestingBeyond128LevelsIsUnreadable) {
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_TRUE(read_json_body<nlohmann::json>({200, nested(128)}).ok());
  EXPECT_EQ(text_of(read_json_body<nlohmann::json>({200, nested(129)})),
            "error:Unexpected response shape (HTTP 200)");
  EXPECT_EQ(text_of(read_envelope_any({200, R"({"success":true,"data":)" + nested(128) + "}"})),
            "error:Unexpected response shape (HTTP 200)");
}

// Paths are appended with a leading slash, so no slash may remain at the end of the base. An
// address made only of slashes becomes empty.
TEST(GatewayUrls, BaseDropsEveryTrailingSlash) {
  EXPECT_EQ(base_url("https://gw.example"), "https://gw.example");
  EXPECT_EQ(base_url("https://gw.example/"), "https://gw.example");
  EXPECT_EQ(base_url("https://gw.example//"), "https://gw.example");
  EXPECT_EQ(base_url("https://gw.example/v2///"), "https://gw.example/v2");
  EXPECT_EQ(base_url("///"), "");
}

// Works on bytes, not characters: é is two bytes in UTF-8 and gives two escapes. A space becomes
// %20 rather than a plus sign, and the percent sign is escaped too, so text that is already
// encoded would be encoded twice.
TEST(GatewayUrls, PercentEncodingKeepsOnlyUnreservedBytes) {
  EXPECT_EQ(percent_encode_component("a b/c~d"), "a%20b%2Fc~d");
  EXPECT_EQ(percent_encode_component(""), "");
  EXPECT_EQ(percent_encode_component("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(percent_encode_component("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode_component("a&b=c?d#e+f%"), "a%26b%3Dc%3Fd%23e%2Bf%25");
}

// Connection failures and time-outs share one fixed text, whatever detail came with them. Other
// failures keep their own message.
TEST(GatewayErrors, ConnectionFailuresAndTimeOutsReadAsNetworkFailure) {
  EXPECT_EQ(network_error_text({http::FailureKind::Connect, "Couldn't connect to server"}),
            "Network request failed");
  EXPECT_EQ(network_error_text({http::FailureKind::Timeout, "Operation timed out"}),
            "Network request failed");
  EXPECT_EQ(network_error_text({http::FailureKind::Other, "URL using bad/illegal format"}),
            "URL using bad/illegal format");
}

TEST(GatewayOptions, ProductionCallsUseTheGatewayLimitsAndUserAgent) {
  const http::Options options = rest_options();
  EXPECT_EQ(options.user_agent, "QuorvantelDesktop/0.1.13");
  EXPECT_EQ(options.connect_timeout, std::chrono::seconds(10));
  EXPECT_EQ(options.total_timeout, std::chrono::seconds(20));
}

using testing::RestFixture;

class RestClientTest : public RestFixture {};

// The fixture's run() expects a JSON answer, while send() yields a raw reply. Wrapping status and
// text in an object lets the tests see both, and an error passes through unchanged.
Result<json::Value> as_answer(const Result<Reply>& reply) {
  if (!reply)
    return Err{reply.error()};
  return json::Value{{"status", reply.value().status}, {"text", reply.value().text}};
}

// An empty token is still sent, as "Bearer " with nothing after it. The byte FF is not valid
// UTF-8, so the client replaces it with U+FFFD, the bytes EF BF BD; without that the text could
// not be dumped as JSON.
TEST_F(RestClientTest, SendsBearerJsonBodyAndUserAgentOnly) {
  server.route("PUT", "/api/x", testing::ServerReply(200, "ok \xFF"));
  const auto answer =
      run([](RestClient& rest, const std::string& base) -> boost::asio::awaitable<testing::Answer> {
        auto reply = co_await rest.send(http::Method::Put, base + "/api/x", std::string(""),
                                        std::string(R"({"a":"b"})"));
        co_return as_answer(reply);
      });
  EXPECT_EQ(testing::outcome_text(answer), "value:{\"status\":200,\"text\":\"ok \xEF\xBF\xBD\"}");
  const auto seen = server.received();
  // Stops the test when the count is wrong, because the lines below index the first request.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer ");
  EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[0].headers.at("user-agent"), "QuorvantelDesktop/0.1.13");
  EXPECT_EQ(seen[0].body, R"({"a":"b"})");
  EXPECT_FALSE(seen[0].has_header("cookie"));
}

TEST_F(RestClientTest, NoReplyBecomesTheNetworkErrorText) {
  server.route("GET", "/api/slow", testing::ServerReply::hanging());
  // The returned lambda runs after get() has ended, so it must hold its own copy of the path. Its
  // coroutine reads that copy from the lambda object, which therefore has to outlive the request.
  const auto get = [](std::string path) {
    return [path](RestClient& rest,
                  const std::string& base) -> boost::asio::awaitable<testing::Answer> {
      auto reply = co_await rest.send(http::Method::Get, base + path, std::nullopt);
      co_return as_answer(reply);
    };
  };
  // Three ways to get no reply: a refused connection, a server that stays silent until the
  // fixture's time-out, and an address that cannot be parsed. The first two share the fixed text;
  // the last shows the HTTP library's own wording.
  EXPECT_EQ(testing::outcome_text(run(get("/api/x"), testing::refused_base())),
            "error:Network request failed");
  EXPECT_EQ(testing::outcome_text(run(get("/api/slow"))), "error:Network request failed");
  EXPECT_EQ(testing::outcome_text(run(get("/api/x"), "not a url")),
            "error:URL using bad/illegal format or missing URL");
}

}  // namespace
}  // namespace qv::gateway
