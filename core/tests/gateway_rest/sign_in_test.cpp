// Sign-in commands: what goes to the gateway, what the keychain and the logout marker keep,
// and that the page never sees a refresh token.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gateway_rest/auth_fixture.h"

namespace qv::gateway {
namespace {

using testing::kUserAnswer;
using testing::kUserJson;
using testing::login_reply;
using testing::outcome_text;
using testing::ServerReply;

// Runs the sign-in commands against the fixture's stores and the scripted gateway. The tests then
// compare the page's answer with the requests sent, the stored token and the logout marker.
class SignIn : public testing::AuthFixture {
 protected:
  // Takes the base as the page would pass it, so tests can try trailing slashes or an address
  // where the connection fails.
  testing::Answer login(std::string base, std::string password = "pw") {
    return run([&](RestClient& rest, const std::string&) {
      return auth_login(rest, stores, {base, "a@example.test", password});
    });
  }
  testing::Answer login() { return login(server.base_url()); }

  // Only the language varies. The other values reappear in the bodies the registration test
  // expects, so both places must change together.
  testing::Answer register_account(std::optional<std::string> language) {
    return run([&](RestClient& rest, const std::string& base) {
      return auth_register(rest, stores,
                           {base, "a@example.test", "pw", "A", "612", "NL", language, true});
    });
  }
};

TEST_F(SignIn, LoginKeepsTheRefreshTokenAndAnswersTheSessionWithoutIt) {
  // The marker of an earlier sign-out goes away.
  std::filesystem::create_directories(marker_path().parent_path());
  { std::ofstream(marker_path()) << "pending"; }
  server.route("POST", "/api/auth/login", {200, login_reply("acc-1", "ref-1")});

  // The two trailing slashes must be dropped before the path is added: the target below is
  // "/api/auth/login", not "///api/auth/login".
  EXPECT_EQ(outcome_text(login(server.base_url() + "//")),
            std::string(R"(value:{"accessToken":"acc-1","user":)") + kUserAnswer + "}");

  EXPECT_EQ(stored_token(), "ref-1");
  // A marker left in place would make the next refresh report no session even though the token is
  // stored.
  EXPECT_FALSE(std::filesystem::exists(marker_path()));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/auth/login");
  // The body is compared as text, so key order counts. The command adds deviceName itself; the
  // caller does not pass it.
  EXPECT_EQ(received[0].body,
            R"({"email":"a@example.test","password":"pw","deviceName":"Quorvantel Desktop"})");
  EXPECT_EQ(received[0].headers.at("content-type"), "application/json");
  EXPECT_FALSE(received[0].has_header("authorization"));
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(SignIn, RefusedOrUnreadableLoginsStoreNothing) {
  // A null plan is not taken as a missing or empty one; the whole login is refused.
  const std::string user_without_plan =
      R"({"id":"u","email":"e","name":"n","plan":null,"planCode":"p"})";
  // A repeated key is refused instead of letting one of the two values win.
  const std::string user_with_two_roles =
      R"({"id":"u","email":"e","name":"n","role":"a","role":"b","plan":"p","planCode":"p"})";
  // A refusal shows the gateway's message, or "HTTP 401" when there is none. A successful status
  // with a missing refresh token, a bad user or no data gives the shape error, which names the
  // status.
  const struct {
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {401, R"({"success":false,"error":{"message":"Wrong password","code":"X"}})",
       "Wrong password"},
      {401, R"({"success":false})", "HTTP 401"},
      {200, std::string(R"({"success":true,"data":{"accessToken":"a","user":)") + kUserJson + "}}",
       "Unexpected response shape (HTTP 200)"},
      {200,
       R"({"success":true,"data":{"accessToken":"a","refreshToken":"r","user":)" +
           user_without_plan + "}}",
       "Unexpected response shape (HTTP 200)"},
      {200,
       R"({"success":true,"data":{"accessToken":"a","refreshToken":"r","user":)" +
           user_with_two_roles + "}}",
       "Unexpected response shape (HTTP 200)"},
      {200, R"({"success":true})", "Unexpected response shape (HTTP 200)"},
  };
  for (const auto& c : cases) {
    server.route("POST", "/api/auth/login", {c.status, c.body});
    EXPECT_EQ(outcome_text(login()), "error:" + c.error) << c.body;
  }
  EXPECT_EQ(outcome_text(login(testing::refused_base())), "error:Network request failed");
  // One check covers all seven logins: none of them reached the keychain, because the reply is
  // fully checked before anything is stored.
  EXPECT_EQ(keychain->operations, 0);
}

TEST_F(SignIn, AUserWithoutRoleIsAnsweredAsAPlainUser) {
  // A missing role is accepted, unlike the null plan or doubled role above, and is answered as
  // "user".
  server.route("POST", "/api/auth/login",
               {200, R"({"success":true,"data":{"accessToken":"a","refreshToken":"r","user":)"
                     R"({"id":"u","email":"e","name":"n","plan":"p","planCode":"c"}}})"});
  EXPECT_EQ(outcome_text(login()),
            R"(value:{"accessToken":"a","user":{"id":"u","email":"e","name":"n","role":"user",)"
            R"("plan":"p","planCode":"c"}})");
}

TEST_F(SignIn, ATokenTheKeychainRefusesEndsTheNewGatewaySession) {
  keychain->store_failure = {platform::KeychainFailure::Stage::Operation, "write refused"};
  // The failed login sends a sign-out of its own, so that route needs a reply too.
  server.route("POST", "/api/auth/logout", {200, R"({"success":true})"});
  server.route("POST", "/api/auth/login", {200, login_reply("acc-1", "ref-1")});

  // The page hears of the keychain failure, not of the sign-out that follows it.
  EXPECT_EQ(outcome_text(login()), "error:Could not store desktop session securely: write refused");

  const auto received = server.received();
  ASSERT_EQ(received.size(), 2u);
  // The gateway has already opened a session whose refresh token is now lost, so the command ends
  // it with the access token it just received.
  EXPECT_EQ(received[1].target, "/api/auth/logout");
  EXPECT_EQ(received[1].headers.at("authorization"), "Bearer acc-1");
  EXPECT_EQ(received[1].body, "{}");
  EXPECT_EQ(stored_token(), std::nullopt);

  // Without an access token there is no session to end.
  server.route("POST", "/api/auth/login", {200, login_reply("", "ref-1")});
  EXPECT_FALSE(login().ok());
  // Two requests from the first login and one from this one; another sign-out would make four.
  EXPECT_EQ(server.received().size(), 3u);
}

TEST_F(SignIn, AMarkerThatCannotBeRemovedFailsTheLoginAfterTheTokenIsKept) {
  // The marker's path becomes a folder with something in it, which a plain remove cannot delete.
  // An empty folder would be removed and the login would succeed.
  std::filesystem::create_directories(marker_path() / "in-the-way");
  server.route("POST", "/api/auth/login", {200, login_reply("acc-1", "ref-1")});
  const auto answer = login();
  ASSERT_FALSE(answer.ok());
  // Only the start is compared, since the rest is the reason for the failed removal.
  EXPECT_EQ(answer.error().rfind("Could not clear local logout state: ", 0), 0u) << answer.error();
  // The token is stored before the marker is cleared, so it survives this failure. The single
  // request shows that the gateway session is not ended here, unlike after a refused keychain
  // write.
  EXPECT_EQ(stored_token(), "ref-1");
  EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(SignIn, RegistrationSendsTheAccountThenSignsInWithIt) {
  // The empty user is enough: the session in the answer comes from the login that follows, not
  // from this reply.
  server.route("POST", "/api/auth/register", {201, R"({"success":true,"data":{"user":{}}})"});
  server.route("POST", "/api/auth/login", {200, login_reply("acc-1", "ref-1")});
  // Ends where the language key would come, so each case adds its own remainder.
  const std::string common =
      R"({"email":"a@example.test","password":"pw","name":"A","phoneNumber":"612",)"
      R"("countryCode":"NL",)";
  // No language leaves the key out, while an empty one is sent as "".
  const struct {
    std::optional<std::string> language;
    std::string body;
  } cases[] = {
      {std::nullopt, common + R"("termsAccepted":true,"source":"desktop-macos"})"},
      {"", common + R"("language":"","termsAccepted":true,"source":"desktop-macos"})"},
      {"nl", common + R"("language":"nl","termsAccepted":true,"source":"desktop-macos"})"},
  };
  for (const auto& c : cases) {
    // The server keeps the requests of earlier rounds, so each round counts from here. In the
    // second round before is 2, with the registration at index 2 and the login at 3.
    const auto before = server.received().size();
    EXPECT_EQ(outcome_text(register_account(c.language)),
              std::string(R"(value:{"accessToken":"acc-1","user":)") + kUserAnswer + "}");
    const auto received = server.received();
    ASSERT_EQ(received.size(), before + 2);
    EXPECT_EQ(received[before].target, "/api/auth/register");
    EXPECT_EQ(received[before].body, c.body);
    EXPECT_EQ(received[before + 1].target, "/api/auth/login");
  }
}

TEST_F(SignIn, ARegistrationWhoseSignInFailsIsNotRepeated) {
  server.route("POST", "/api/auth/register", {200, R"({"success":true,"data":{}})"});
  server.route("POST", "/api/auth/login", {401, R"({"success":false,"error":{"message":"No"}})"});
  EXPECT_EQ(outcome_text(register_account(std::nullopt)), "error:No");
  // One registration and one login: a failed login repeats neither.
  EXPECT_EQ(server.received().size(), 2u);

  // An empty data object passed above, but null does not. The command stops there, so the total
  // grows by one request, not two.
  server.route("POST", "/api/auth/register", {200, R"({"success":true,"data":null})"});
  EXPECT_EQ(outcome_text(register_account(std::nullopt)),
            "error:Unexpected response shape (HTTP 200)");
  EXPECT_EQ(server.received().size(), 3u);
}

TEST_F(SignIn, PasswordResetAnswersNullOnAnyAcceptedReply) {
  // Any data or message in an accepted reply is ignored, and 202 counts as accepted just as 200
  // does. A refusal still passes on the gateway's message.
  const struct {
    int status;
    std::string body;
    std::string outcome;
  } cases[] = {
      {200, R"({"success":true})", "value:null"},
      {202, R"({"success":true,"data":{"sent":true},"message":"on its way"})", "value:null"},
      {404, R"({"success":false,"error":{"message":"Unknown"}})", "error:Unknown"},
  };
  for (const auto& c : cases) {
    server.route("POST", "/api/auth/forgot-password", {c.status, c.body});
    EXPECT_EQ(outcome_text(run([](RestClient& rest, const std::string& base) {
                return auth_forgot_password(rest, {base, "a@example.test"});
              })),
              c.outcome);
  }
  EXPECT_EQ(server.received().back().body, R"({"email":"a@example.test"})");
}

TEST_F(SignIn, ProviderSignInEncodesItsValuesAndTakesOnlyAFinishedSession) {
  // The values hold "&", "=", "+" and a space, which would change the meaning of the query if sent
  // unencoded.
  const auto complete = [this] {
    return run([this](RestClient& rest, const std::string& base) {
      return auth_oauth_complete(rest, stores, {base, "a&b", "git=hub", "p+q r"});
    });
  };
  // An earlier sign-out's marker shows which replies count as a sign-in: only those may remove it.
  std::filesystem::create_directories(marker_path().parent_path());
  { std::ofstream(marker_path()) << "pending"; }

  // The shape is checked before completed is read, so a reply without tokens and user gives the
  // shape error, not "OAuth not completed".
  server.route("GET", "/api/auth/oauth/status",
               {200, R"({"success":true,"data":{"completed":false}})"});
  EXPECT_EQ(outcome_text(complete()), "error:Unexpected response shape (HTTP 200)");
  // With every key present the reply is readable, and now completed being false decides the
  // outcome.
  server.route("GET", "/api/auth/oauth/status",
               {200, std::string(R"({"success":true,"data":{"completed":false,"accessToken":"",)") +
                         R"("refreshToken":"","user":)" + kUserJson + "}}"});
  EXPECT_EQ(outcome_text(complete()), "error:OAuth not completed");
  EXPECT_EQ(keychain->operations, 0);
  EXPECT_TRUE(std::filesystem::exists(marker_path()));

  server.route("GET", "/api/auth/oauth/status",
               {200, std::string(R"({"success":true,"data":{"completed":true,"accessToken":"a",)") +
                         R"("refreshToken":"r","user":)" + kUserJson + "}}"});
  EXPECT_EQ(outcome_text(complete()),
            std::string(R"(value:{"accessToken":"a","user":)") + kUserAnswer + "}");
  EXPECT_EQ(stored_token(), "r");
  EXPECT_FALSE(std::filesystem::exists(marker_path()));
  // A space becomes %20 and a real plus %2B, so "p+q r" is sent as p%2Bq%20r.
  EXPECT_EQ(server.received().back().target,
            "/api/auth/oauth/status?state=a%26b&provider=git%3Dhub&pollingToken=p%2Bq%20r");
}

}  // namespace
}  // namespace qv::gateway
