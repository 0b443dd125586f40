// The silent session refresh, the account lookup and the refresh token's keychain item.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/http_test_server.h"
#include "gateway_rest/auth_fixture.h"

namespace qv::gateway {
namespace {

using platform::KeychainFailure;
using testing::outcome_text;

// The "error:" prefix comes from outcome_text, so comparing with this text checks both that the
// refresh failed and which message it gave.
constexpr const char* kNoSession = "error:No stored desktop session found";

// Runs auth_refresh against the fixture's stores. Tests put a token in the keychain, script the
// gateway's reply, then compare the outcome with the requests received. They read
// keychain->operations to tell a keychain that was never asked from one that was asked and had
// nothing.
class SessionRefresh : public testing::AuthFixture {
 protected:
  // The base that run offers is ignored in favour of the argument, so a test can name another
  // gateway while the scripted server still records what reaches it. Capturing by reference works
  // because run blocks until the answer is there.
  testing::Answer refresh(std::string base) {
    return run(
        [&](RestClient& rest, const std::string&) { return auth_refresh(rest, stores, {base}); });
  }
  testing::Answer refresh() { return refresh(server.base_url()); }

  // Writes to the keychain directly, then zeroes the counter so that later counts cover only the
  // command under test. A failed ASSERT leaves this helper only; the calling test goes on.
  void keep_token(const std::string& token) {
    ASSERT_TRUE(keychain->store(refresh_token_item(), token).ok());
    keychain->operations = 0;
  }

  // The tokens are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
  // Calling this again replaces the earlier reply for the route.
  void route_refresh(const std::string& access, const std::string& refresh_token) {
    server.route("POST", "/api/auth/refresh",
                 {200, R"({"success":true,"data":{"accessToken":")" + access +
                           R"(","refreshToken":")" + refresh_token + R"("}})"});
  }
};

TEST_F(SessionRefresh, TradesTheStoredTokenAndKeepsTheNewOne) {
  keep_token("ref-1");
  route_refresh("acc-2", "ref-2");
  // The page gets the access token alone; the new refresh token shows up only in the keychain.
  EXPECT_EQ(outcome_text(refresh()), R"(value:{"accessToken":"acc-2"})");
  EXPECT_EQ(stored_token(), "ref-2");
  EXPECT_EQ(keychain->item_count(), 1u);

  // The second round shows that the replaced token is really used: its request must carry ref-2,
  // not ref-1.
  route_refresh("acc-3", "ref-3");
  EXPECT_EQ(outcome_text(refresh()), R"(value:{"accessToken":"acc-3"})");
  const auto received = server.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].body, R"({"refreshToken":"ref-1"})");
  EXPECT_EQ(received[1].body, R"({"refreshToken":"ref-2"})");
  EXPECT_FALSE(received[0].has_header("authorization"));
}

TEST_F(SessionRefresh, APendingSignOutOrNoItemMeansNoSessionAndNoRequest) {
  EXPECT_EQ(outcome_text(refresh()), kNoSession);
  // Without a marker the keychain is asked exactly once, and the empty result ends the refresh.
  EXPECT_EQ(keychain->operations, 1);

  // Now a token is stored, so only the marker can explain the missing session.
  keep_token("ref-1");
  // An ofstream does not create folders, so the marker's parent has to exist first. The inner
  // block closes the file before the refresh looks for it.
  std::filesystem::create_directories(marker_path().parent_path());
  { std::ofstream(marker_path()) << "pending"; }
  EXPECT_EQ(outcome_text(refresh()), kNoSession);
  EXPECT_EQ(keychain->operations, 0);
  EXPECT_TRUE(server.received().empty());
}

TEST_F(SessionRefresh, AKeychainThatWouldNeedTheUserCountsAsNoSession) {
  keep_token("ref-1");
  // An Operation failure counts as no session when its text mentions user interaction, in any
  // letter case, or holds the status -25308. Other failures reach the page, with a prefix chosen
  // by their stage.
  const struct {
    KeychainFailure failure;
    std::string outcome;
  } cases[] = {
      {{KeychainFailure::Stage::Operation, "the keyring needs user interaction"}, kNoSession},
      {{KeychainFailure::Stage::Operation, "User Interaction is not allowed"}, kNoSession},
      {{KeychainFailure::Stage::Operation, "status -25308"}, kNoSession},
      {{KeychainFailure::Stage::Operation, "disk broke"},
       "error:Could not load desktop session securely: disk broke"},
      {{KeychainFailure::Stage::Access, "no default keyring"},
       "error:Could not access secure desktop storage: no default keyring"},
  };
  for (const auto& c : cases) {
    // The token stays in the keychain throughout, so each outcome comes from the injected failure
    // and not from a missing item.
    keychain->load_failure = c.failure;
    EXPECT_EQ(outcome_text(refresh()), c.outcome) << c.failure.text;
  }
  EXPECT_TRUE(server.received().empty());
  const auto lines = new_log_lines();
  // Five cases but three lines: only the failures turned into "no session" are logged, since the
  // page cannot see their cause. The other two are returned as errors instead.
  ASSERT_EQ(lines.size(), 3u);
  const auto warning = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(warning["level"], "WARN");
  EXPECT_EQ(warning["target"], "quorvantel_desktop::commands::auth");
  EXPECT_EQ(warning["fields"]["message"],
            "desktop stored session requires keychain interaction; skipping auto refresh");
  // The log keeps the full keychain error that the page's answer leaves out.
  EXPECT_EQ(warning["fields"]["error"],
            "Could not load desktop session securely: the keyring needs user interaction");
}

TEST_F(SessionRefresh, ARefusedRefreshKeepsTheStoredToken) {
  keep_token("ref-1");
  server.route("POST", "/api/auth/refresh",
               {401, R"({"success":false,"error":{"message":"Refresh token revoked"}})"});
  EXPECT_EQ(outcome_text(refresh()), "error:Refresh token revoked");
  // Asking twice shows that the first refusal did not drop the token: the second request still
  // sends ref-1.
  EXPECT_EQ(outcome_text(refresh()), "error:Refresh token revoked");
  EXPECT_EQ(stored_token(), "ref-1");
  EXPECT_EQ(server.received()[1].body, R"({"refreshToken":"ref-1"})");

  route_refresh("acc-2", "ref-2");
  // The gateway now accepts, but ref-2 cannot be written. The caller gets the keychain error
  // rather than acc-2, and the old item stays as it was.
  keychain->store_failure = {KeychainFailure::Stage::Operation, "full"};
  EXPECT_EQ(outcome_text(refresh()), "error:Could not store desktop session securely: full");
  EXPECT_EQ(stored_token(), "ref-1");
  EXPECT_EQ(server.received().size(), 3u);
}

TEST_F(SessionRefresh, TheTokenGoesToNoOtherGateway) {
  keep_token("ref-1");
  qv::testing::HttpTestServer other;
  for (const std::string& url :
       {other.base_url(), other.base_url() + "/", std::string("https://gateway.example"),
        "http://user@" + server.base_url().substr(7), std::string("not a url")}) {
    const auto answer = refresh(url);
    ASSERT_FALSE(answer.ok()) << url;
    EXPECT_EQ(answer.error(), "Refused to send the desktop session to " + url +
                                  ": it is not the configured gateway");
  }
  EXPECT_TRUE(other.received().empty());
  EXPECT_TRUE(server.received().empty());
  // The address is checked before the keychain is read, so a refused gateway costs no keychain
  // access.
  EXPECT_EQ(keychain->operations, 0);
}

TEST(GatewayOrigin, LoopbackHttpOnlyInBuildsWithTheOverride) {
  const struct {
    GatewayOrigins origins;
    std::string url;
    bool allowed;
  } cases[] = {
      {{"https://gw.example", false}, "https://gw.example", true},
      {{"https://gw.example", false}, "HTTPS://GW.example:443/base/", true},
      {{"https://gw.example", false}, "https://gw.example:8443", false},
      {{"https://gw.example", false}, "http://gw.example", false},
      {{"https://gw.example", false}, "https://gw.example.evil", false},
      {{"https://gw.example", false}, "https://gw.example@evil.example", false},
      {{"https://gw.example", false}, "http://127.0.0.1:4000", false},
      {{"https://gw.example", true}, "http://127.0.0.1:4000", true},
      {{"https://gw.example", true}, "http://localhost:1", true},
      {{"https://gw.example", true}, "http://[::1]:2/x", true},
      {{"https://gw.example", true}, "https://127.0.0.1:4000", false},
      {{"https://gw.example", true}, "http://127.0.0.2:4000", false},
      {{"https://gw.example", true}, "http://127.0.0.1.evil.example", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_gateway_origin(c.origins, c.url).ok(), c.allowed) << c.url;
}

TEST_F(SessionRefresh, TheAccountLookupSendsTheTokenAndFillsAMissingRole) {
  // The reply has no role and an extra emailVerified. The answer gains "role":"user" between name
  // and plan, and drops the extra key.
  server.route("GET", "/api/auth/me",
               {200, R"({"success":true,"data":{"id":"u","email":"e","name":"n","plan":"p",)"
                     R"("planCode":"c","emailVerified":false}})"});
  EXPECT_EQ(outcome_text(run([](RestClient& rest, const std::string& base) {
              return auth_me(rest, {base, "acc-1"});
            })),
            R"(value:{"id":"u","email":"e","name":"n","role":"user","plan":"p","planCode":"c"})");
  EXPECT_EQ(server.received()[0].headers.at("authorization"), "Bearer acc-1");
  EXPECT_EQ(keychain->operations, 0);
}

TEST(RefreshTokenStore, ASetUpFailureIsKeptForTheProcessAndNotRetried) {
  auto keychain = std::make_shared<qv::testing::FakeKeychain>();
  keychain->connect_failure = "no session bus";
  RefreshTokenStore store(keychain);
  const std::string text = "Could not initialize secure desktop storage: no session bus";
  EXPECT_EQ(store.store("t").error(), text);
  EXPECT_EQ(store.load().error(), text);
  // The keychain would connect now, yet remove still returns the first error: the failed set-up is
  // remembered, as the single connect confirms.
  keychain->connect_failure.reset();
  EXPECT_EQ(store.remove().error(), text);
  EXPECT_EQ(keychain->connects, 1);
  EXPECT_EQ(keychain->operations, 0);
}

TEST(RefreshTokenStore, ReadsWritesAndForgetsTheOneItem) {
  auto keychain = std::make_shared<qv::testing::FakeKeychain>();
  RefreshTokenStore store(keychain);
  // A missing item is not an error: load succeeds with no value, and remove succeeds too.
  EXPECT_EQ(store.load().value(), std::nullopt);
  EXPECT_TRUE(store.remove().ok());
  ASSERT_TRUE(store.store("first").ok());
  ASSERT_TRUE(store.store("second").ok());
  EXPECT_EQ(store.load().value(), "second");
  EXPECT_EQ(keychain->item_count(), 1u);
  // These two names address the item. Under other names, a token already stored would no longer be
  // found.
  EXPECT_EQ(keychain->secret("com.quorvantel.desktop.auth", "refresh-token"), "second");
  // An empty token is a stored value, distinct from no item.
  ASSERT_TRUE(store.store("").ok());
  EXPECT_EQ(store.load().value(), "");
  // The byte 0xFF never occurs in UTF-8. Storing it succeeds; only load rejects it, and the item
  // can still be removed.
  ASSERT_TRUE(store.store("\xFF").ok());
  const auto invalid = store.load();
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().rfind("Stored desktop session is invalid UTF-8: ", 0), 0u);
  EXPECT_TRUE(store.remove().ok());
  EXPECT_EQ(keychain->item_count(), 0u);

  keychain->remove_failure = {KeychainFailure::Stage::Operation, "denied"};
  EXPECT_EQ(store.remove().error(), "Could not clear secure desktop session: denied");
}

}  // namespace
}  // namespace qv::gateway
