/*
 * Runs the HTTP client against a local test server that answers from fixed routes and records what
 * it received. Most tests make a blocking call and check both sides: the outcome the caller gets,
 * and the requests that reached the server. Failures come back as a kind and a text rather than as
 * exceptions. The last test takes the asynchronous path, where a coroutine waits for a call made
 * on the blocking pool.
 */
#include "platform/http_client.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include "common/http_test_server.h"
#include "support/blocking_pool.h"

namespace qv::http {
namespace {

using std::chrono::milliseconds;
using testing::HttpTestServer;

// Limits short enough that a stuck call fails within seconds. Tests copy these options and change
// just what they examine.
Options quick_options() {
  Options options;
  options.user_agent = "Tester/1.0";
  options.connect_timeout = milliseconds(2000);
  options.total_timeout = milliseconds(3000);
  return options;
}

// Callers that set nothing depend on these values; the body limit is 64 MiB, or 67,108,864 bytes.
TEST(HttpClientOptions, DefaultsAreTheGatewayLimits) {
  const Options options;
  EXPECT_EQ(options.connect_timeout, std::chrono::seconds(10));
  EXPECT_EQ(options.total_timeout, std::chrono::seconds(20));
  EXPECT_EQ(options.max_redirects, 10);
  EXPECT_EQ(options.max_body_bytes, 64u * 1024 * 1024);
  EXPECT_TRUE(options.user_agent.empty());
}

// Four methods share one path, so the server tells them apart by method alone. The calls run one
// after another, which makes the order of the recorded requests certain.
TEST(HttpClient, SendsMethodHeadersAndBodyAsGiven) {
  HttpTestServer server;
  server.route("PUT", "/api/thing", HttpTestServer::Reply(201, "done"));
  server.route("GET", "/api/thing", HttpTestServer::Reply(200, "got \xFF"));
  server.route("POST", "/api/thing", HttpTestServer::Reply(200, ""));
  server.route("DELETE", "/api/thing", HttpTestServer::Reply(204, ""));
  const std::string url = server.base_url() + "/api/thing";

  const auto put = perform_blocking(
      {Method::Put, url, {{"Content-Type", "application/json"}}, R"({"a":1})"}, quick_options());
  ASSERT_TRUE(put.ok()) << put.error().text;
  EXPECT_EQ(put.value().status, 201);
  EXPECT_EQ(put.value().body, "done");
  const auto get = perform_blocking(
      {Method::Get, url + "?q=%20", {{"Authorization", "Bearer t"}}, {}}, quick_options());
  ASSERT_TRUE(get.ok());
  EXPECT_EQ(get.value().body, "got \xFF");  // bytes as received; decoding is the caller's
  ASSERT_TRUE(perform_blocking({Method::Post, url, {}, {}}, quick_options()).ok());
  const auto deleted = perform_blocking({Method::Delete, url, {}, {}}, quick_options());
  ASSERT_TRUE(deleted.ok());
  EXPECT_EQ(deleted.value().status, 204);

  const auto seen = server.received();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[0].body, R"({"a":1})");
  EXPECT_EQ(seen[0].headers.at("user-agent"), "Tester/1.0");
  // The body goes out without first asking the server whether it may be sent.
  EXPECT_FALSE(seen[0].has_header("expect"));
  EXPECT_EQ(seen[1].method, "GET");
  // The query arrives still encoded: %20 is neither decoded nor encoded a second time.
  EXPECT_EQ(seen[1].target, "/api/thing?q=%20");
  EXPECT_EQ(seen[1].headers.at("authorization"), "Bearer t");
  // Headers belong to one request: the content type of the PUT before it must not reappear here.
  EXPECT_FALSE(seen[1].has_header("content-type"));
  EXPECT_FALSE(seen[1].has_header("cookie"));
  EXPECT_EQ(seen[2].method, "POST");
  // A POST without a body still states its length, so the server knows that nothing follows.
  EXPECT_EQ(seen[2].headers.at("content-length"), "0");
  EXPECT_FALSE(seen[2].has_header("content-type"));
  EXPECT_EQ(seen[3].method, "DELETE");
  EXPECT_TRUE(seen[3].body.empty());
}

// An outcome is an error when no complete reply arrived, whatever the cause. Callers can tell a
// refused connection and a timeout from the remaining causes by kind.
TEST(HttpClient, ClassifiesFailuresThatLeaveNoWholeReply) {
  HttpTestServer server;
  server.route("GET", "/hang", HttpTestServer::Reply::hanging());
  server.route("GET", "/short", HttpTestServer::Reply::truncated("only this", 100));
  server.route("GET", "/to-ftp",
               HttpTestServer::Reply(302, "", {{"Location", "ftp://127.0.0.1/file"}}));
  Options short_wait = quick_options();
  // Applies to every case in the table, though the hanging route is the one meant to use it up.
  short_wait.total_timeout = milliseconds(300);
  struct Case {
    std::string url;
    FailureKind kind;
  };
  // The ftp address is tried directly and as a redirect target: a server can't lead the client to
  // a scheme that the caller couldn't use either.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/x", FailureKind::Connect},
      {server.base_url() + "/hang", FailureKind::Timeout},
      {server.base_url() + "/short", FailureKind::Other},
      {server.base_url() + "/to-ftp", FailureKind::Other},
      {"ftp://127.0.0.1/file", FailureKind::Other},
      {"file:///etc/passwd", FailureKind::Other},
      {"not a url", FailureKind::Other},
  };
  for (const auto& c : cases) {
    const auto outcome = perform_blocking({Method::Get, c.url, {}, {}}, short_wait);
    ASSERT_FALSE(outcome.ok()) << c.url;
    EXPECT_EQ(outcome.error().kind, c.kind) << c.url << ": " << outcome.error().text;
    EXPECT_FALSE(outcome.error().text.empty());
  }
}

// A line break in a header would end it and start another, so one value could add a header of its
// own. Such requests fail before anything is sent, and the text names the header but doesn't
// repeat its value.
TEST(HttpClient, RefusesControlCharactersInHeadersBeforeSending) {
  HttpTestServer server;
  server.route("GET", "/me", HttpTestServer::Reply(200, "{}"));
  const std::string url = server.base_url() + "/me";
  struct Case {
    Header header;
    const char* error;
  };
  // The case with a zero byte passes its length, 8 + 1 + 1 = 10, because a string built from the
  // literal alone would stop at "Bearer t". A bad name isn't quoted in the error, unlike the name
  // of a header with a bad value.
  const Case cases[] = {
      {{"Authorization", "Bearer t\r\nX-Injected: yes"},
       "invalid value for request header Authorization: control characters are not allowed"},
      {{"Authorization", "Bearer t\nX-Injected: yes"},
       "invalid value for request header Authorization: control characters are not allowed"},
      {{"Authorization", std::string("Bearer t\0x", 10)},
       "invalid value for request header Authorization: control characters are not allowed"},
      {{"X-Trace", "a\x7f"},
       "invalid value for request header X-Trace: control characters are not allowed"},
      {{"X-Injected: yes\r\nAuthorization", "t"},
       "invalid request header name: it must be non-empty text without a colon or control "
       "characters"},
      {{"", "t"},
       "invalid request header name: it must be non-empty text without a colon or control "
       "characters"},
  };
  for (const auto& c : cases) {
    const auto outcome = perform_blocking({Method::Get, url, {c.header}, {}}, quick_options());
    ASSERT_FALSE(outcome.ok()) << c.header.value;
    EXPECT_EQ(outcome.error().kind, FailureKind::InvalidRequest);
    EXPECT_EQ(outcome.error().text, c.error);
  }
  // Checked before the valid request below, which then has to be the first one recorded.
  EXPECT_TRUE(server.received().empty());
  // Tabs and non-ASCII bytes are ordinary header text.
  ASSERT_TRUE(
      perform_blocking({Method::Get, url, {{"X-Name", "a\tb \xC3\xA9"}}, {}}, quick_options())
          .ok());
  EXPECT_EQ(server.received().at(0).headers.at("x-name"), "a\tb \xC3\xA9");
}

// The limit is inclusive: 4096 bytes pass with a limit of 4096. The longer body, 262,144 bytes,
// gives an error without a partial reply.
TEST(HttpClient, ABodyPastTheLimitEndsTheCall) {
  HttpTestServer server;
  server.route("GET", "/fits", HttpTestServer::Reply(200, std::string(4096, 'a')));
  server.route("GET", "/endless", HttpTestServer::Reply(200, std::string(256 * 1024, 'a')));
  Options small = quick_options();
  small.max_body_bytes = 4096;
  const auto fits = perform_blocking({Method::Get, server.base_url() + "/fits", {}, {}}, small);
  ASSERT_TRUE(fits.ok()) << fits.error().text;
  EXPECT_EQ(fits.value().body.size(), 4096u);
  const auto endless =
      perform_blocking({Method::Get, server.base_url() + "/endless", {}, {}}, small);
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error().kind, FailureKind::TooLarge);
  EXPECT_EQ(endless.error().text, "the response body is larger than the limit of 4096 bytes");
}

// With cutting on, the same excess is a success: the status stays 200 and the body holds exactly
// the first 20,000 bytes. A caller sees no error, so it has to compare the size with the limit to
// suspect a cut.
TEST(HttpClient, ALongBodyCanBeCutInsteadOfFailing) {
  HttpTestServer server;
  server.route("GET", "/page", HttpTestServer::Reply(200, std::string(256 * 1024, 'a')));
  Options cut = quick_options();
  cut.max_body_bytes = 20000;
  cut.cut_long_body = true;
  const auto outcome = perform_blocking({Method::Get, server.base_url() + "/page", {}, {}}, cut);
  ASSERT_TRUE(outcome.ok()) << outcome.error().text;
  EXPECT_EQ(outcome.value().status, 200);
  EXPECT_EQ(outcome.value().body, std::string(20000, 'a'));
}

// The restriction is on where a redirect leads, and it is applied at each hop. A chain may change
// between loopback names and still be followed.
TEST(HttpClient, RedirectsCanBeKeptOnThisMachine) {
  HttpTestServer server;
  const std::string base = server.base_url();
  // The port is what follows the last colon, as the first one belongs to "http:".
  const std::string port = base.substr(base.rfind(':') + 1);
  server.route(
      "GET", "/local",
      HttpTestServer::Reply(302, "", {{"Location", "http://localhost:" + port + "/next"}}));
  server.route("GET", "/next", HttpTestServer::Reply(301, "", {{"Location", "/done"}}));
  server.route("GET", "/done", HttpTestServer::Reply(200, "here"));
  // The address is from a range reserved for documentation, so no real host is meant to answer
  // there.
  server.route("GET", "/away", HttpTestServer::Reply(302, "", {{"Location", "http://192.0.2.1/"}}));
  server.route("GET", "/loop", HttpTestServer::Reply(302, "", {{"Location", "/loop"}}));
  Options local = quick_options();
  local.redirects_on_loopback_only = true;
  // Five redirects may be followed, so a loop ends after the first request plus five more.
  local.max_redirects = 5;
  const auto followed = perform_blocking({Method::Get, base + "/local", {}, {}}, local);
  ASSERT_TRUE(followed.ok()) << followed.error().text;
  EXPECT_EQ(followed.value().body, "here");
  const auto away = perform_blocking({Method::Get, base + "/away", {}, {}}, local);
  ASSERT_FALSE(away.ok());
  EXPECT_EQ(away.error().text, "a redirect away from this machine is not followed");
  const auto loop = perform_blocking({Method::Get, base + "/loop", {}, {}}, local);
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().text, "Maximum (5) redirects followed");
  const auto requests = server.received().size();
  // Three requests for the followed chain, one for the refused redirect and six for the loop: 10
  // in total. A retry or a second lookup of a hop would raise the count.
  EXPECT_EQ(requests, 3U + 1U + 6U) << "each hop asked once";
}

// A code without a known phrase gives the bare number, with no space after it.
TEST(HttpClient, StatusTextCarriesTheReasonPhrase) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  EXPECT_EQ(status_text(599), "599");
}

// Default redirect settings accept a relative location, and the caller sees the status and body of
// the last reply, not the 301.
TEST(HttpClient, FollowsRedirectsWithinHttp) {
  HttpTestServer server;
  server.route("GET", "/old", HttpTestServer::Reply(301, "", {{"Location", "/new"}}));
  server.route("GET", "/new", HttpTestServer::Reply(200, "moved here"));
  const auto outcome =
      perform_blocking({Method::Get, server.base_url() + "/old", {}, {}}, quick_options());
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value().status, 200);
  EXPECT_EQ(outcome.value().body, "moved here");
}

// The blocking call must not occupy the thread that runs the coroutine, and the coroutine must not
// continue on a pool thread. Comparing thread ids at the end proves the second part.
TEST(HttpClient, SendRunsOnTheBlockingPoolAndResumesTheCaller) {
  HttpTestServer server;
  server.route("GET", "/ping", HttpTestServer::Reply(200, "pong"));
  BlockingPool pool(2);
  boost::asio::io_context io;
  const auto client = make_client(pool.get_executor());
  std::thread::id resumed_on;
  auto result = boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<std::optional<Outcome>> {
        Request request{Method::Get, server.base_url() + "/ping", {}, {}};
        // The coroutine is suspended here while a pool thread does the transfer.
        auto outcome = co_await client->send(std::move(request), quick_options());
        resumed_on = std::this_thread::get_id();
        co_return outcome;
      },
      boost::asio::use_future);
  // Runs the coroutine on the test's own thread and returns when it has finished. It has to come
  // before the future is read: with nobody running the context, that read would wait forever.
  io.run();
  const auto outcome = *result.get();
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value().body, "pong");
  EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace qv::http
