// Sign-out: the pending marker, the best-effort notice to the gateway and the keychain delete,
// and which of their failures the page hears of.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "gateway_rest/auth_fixture.h"

namespace qv::gateway {
namespace {

using platform::KeychainFailure;
using testing::outcome_text;

// Each test starts with ref-1 in the keychain and a gateway that accepts the sign-out, then breaks
// the one part it is about. The set-up goes through the keychain as well, so a test that counts
// operations must reset the counter first.
class SignOut : public testing::AuthFixture {
 protected:
  SignOut() {
    // EXPECT is used because gtest's fatal assertions cannot stand in a constructor.
    EXPECT_TRUE(keychain->store(refresh_token_item(), "ref-1").ok());
    server.route("POST", "/api/auth/logout", {200, R"({"success":true})"});
  }

  // The token is optional because the page may have none; the base is separate so that a test can
  // name another gateway.
  testing::Answer logout(std::optional<std::string> token, std::string base) {
    return run([&](RestClient& rest, const std::string&) {
      return auth_logout(rest, stores, {base, token});
    });
  }
  testing::Answer logout(std::optional<std::string> token) {
    return logout(std::move(token), server.base_url());
  }

  // The one WARN record written since the test began, as JSON.
  nlohmann::json only_warning() const {
    const auto lines = new_log_lines();
    // This check does not stop the test, so the next line must cope with an empty list before it
    // parses lines[0].
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines[0]);
  }
};

TEST_F(SignOut, WithoutATokenNothingGoesToTheGatewayAndEverythingIsForgotten) {
  // The second round finds the item already deleted, so it also shows that signing out with
  // nothing stored succeeds.
  for (const auto& token : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EXPECT_EQ(outcome_text(logout(token)), "value:null");
    EXPECT_EQ(stored_token(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(marker_path()));
  }
  EXPECT_TRUE(server.received().empty());
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(SignOut, TellsTheGatewayWithTheAccessToken) {
  EXPECT_EQ(outcome_text(logout("acc-1")), "value:null");
  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/auth/logout");
  EXPECT_EQ(received[0].headers.at("authorization"), "Bearer acc-1");
  EXPECT_EQ(received[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(received[0].body, "{}");
  EXPECT_EQ(stored_token(), std::nullopt);
}

TEST_F(SignOut, AGatewayThatRefusesOrIsGoneDoesNotStopTheSignOut) {
  // The body is not JSON, yet the sign-out goes on and the status reaches the log as a number.
  server.route("POST", "/api/auth/logout", {401, "not even JSON"});
  EXPECT_EQ(outcome_text(logout("acc-1")), "value:null");
  auto warning = only_warning();
  EXPECT_EQ(warning["fields"]["message"], "desktop auth logout request failed server-side");
  EXPECT_EQ(warning["fields"]["status"], 401);
  EXPECT_EQ(warning["target"], "quorvantel_desktop::commands::auth");
  EXPECT_EQ(stored_token(), std::nullopt);
}

TEST_F(SignOut, AnUnreachableGatewayIsLoggedAsANetworkFailure) {
  // The unreachable address is not the configured gateway. Without this flag the origin check
  // would refuse it and no request would be tried.
  stores.origins.allow_loopback_http = true;
  EXPECT_EQ(outcome_text(logout("acc-1", testing::refused_base())), "value:null");
  auto warning = only_warning();
  EXPECT_EQ(warning["fields"]["message"], "desktop auth logout request failed");
  EXPECT_EQ(warning["fields"]["error"], "Network request failed");
  // The access token was part of the failed request and must not end up in the log.
  EXPECT_EQ(new_log_lines()[0].find("acc-1"), std::string::npos);
}

TEST_F(SignOut, AKeychainThatKeepsTheTokenLeavesTheMarkerSoTheTokenIsNotUsed) {
  keychain->remove_failure = {KeychainFailure::Stage::Operation, "delete refused"};
  // The page still gets success: the marker alone is enough to keep the stored token from being
  // used.
  EXPECT_EQ(outcome_text(logout("acc-1")), "value:null");
  EXPECT_EQ(qv::testing::file_contents(marker_path()), "pending");
  EXPECT_EQ(stored_token(), "ref-1");
  auto warning = only_warning();
  EXPECT_EQ(warning["fields"]["message"],
            "desktop auth logout fell back to pending marker after secure-store delete failure");
  EXPECT_EQ(warning["fields"]["error"], "Could not clear secure desktop session: delete refused");

  // Clears what the set-up and the sign-out counted, so the zero below speaks for the refresh
  // alone. The refresh stops at the marker although ref-1 is still stored.
  keychain->operations = 0;
  EXPECT_EQ(outcome_text(run([this](RestClient& rest, const std::string& base) {
              return auth_refresh(rest, stores, {base});
            })),
            "error:No stored desktop session found");
  EXPECT_EQ(keychain->operations, 0);
}

TEST_F(SignOut, FailsOnlyWhenNeitherTheMarkerNorTheDeleteWorked) {
  keychain->remove_failure = {KeychainFailure::Stage::Operation, "delete refused"};
  // When both steps fail, the page gets one text: the marker's error first, then this part.
  const std::string keychain_text = "; Could not clear secure desktop session: delete refused";

  // The data folder lies under a file, so the marker's folder cannot be made.
  const auto blocker = data_dir.write("blocker");
  stores.marker = LogoutMarker([blocker] { return std::optional(blocker / "data"); });
  auto answer = logout("acc-1");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("Could not prepare logout state directory: ", 0), 0u);
  EXPECT_NE(answer.error().find(keychain_text), std::string::npos) << answer.error();

  // The marker's place is taken by a folder, so the file cannot be written.
  stores.marker = LogoutMarker([this] { return std::optional(data_dir.path()); });
  // The parent folder can be made this time, so the failure moves on to writing the file, and the
  // start of the error changes with it.
  std::filesystem::create_directories(marker_path() / "in-the-way");
  answer = logout("acc-1");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("Could not mark local logout state: ", 0), 0u);
  EXPECT_NE(answer.error().find(keychain_text), std::string::npos) << answer.error();

  stores.marker = LogoutMarker([] { return std::optional<std::filesystem::path>(); });
  // This marker error has no variable part, so the whole text can be compared.
  EXPECT_EQ(outcome_text(logout("acc-1")),
            "error:Could not resolve a local data directory" + keychain_text);
}

TEST_F(SignOut, AnEarlierMarkerIsRewrittenAndRemovedAfterAGoodDelete) {
  // A marker from an earlier sign-out neither blocks a new one nor outlives it.
  std::filesystem::create_directories(marker_path().parent_path());
  { std::ofstream(marker_path()) << "old"; }
  EXPECT_EQ(outcome_text(logout("acc-1")), "value:null");
  EXPECT_FALSE(std::filesystem::exists(marker_path()));

  // Without a data folder the marker cannot be written, and a good delete is enough.
  stores.marker = LogoutMarker([] { return std::optional<std::filesystem::path>(); });
  // The first sign-out already deleted the token, and deleting a missing item counts as a good
  // delete.
  EXPECT_EQ(outcome_text(logout("acc-1")), "value:null");
}

TEST_F(SignOut, AMarkerLeftBehindAfterAGoodDeleteIsOnlyLogged) {
  // The marker is written in one folder; by the time it is cleared the data folder holds a
  // folder where the marker should be.
  qv::testing::TempDir blocked;
  // These names must match the path LogoutMarker builds under its data folder, or nothing would be
  // in the way. The inner folder keeps the outer one from being removed as empty.
  std::filesystem::create_directories(blocked.path() / "com.quorvantel.desktop" /
                                      "auth.logout-pending" / "in-the-way");
  // The counter is shared so that copies of the lambda count together.
  auto calls = std::make_shared<int>(0);
  // Relies on the folder being asked for once when the marker is written: call 1 gives the usable
  // folder, and later calls give the blocked one.
  stores.marker = LogoutMarker([this, calls, &blocked] {
    return std::optional(++*calls == 1 ? data_dir.path() : blocked.path());
  });
  // Without an access token no notice goes to the gateway, so the one warning can only be about
  // the marker.
  EXPECT_EQ(outcome_text(logout(std::nullopt)), "value:null");
  auto warning = only_warning();
  EXPECT_EQ(warning["fields"]["message"],
            "desktop auth logout cleared secure session but left pending marker");
  EXPECT_EQ(
      std::string(warning["fields"]["error"]).rfind("Could not clear local logout state: ", 0), 0u);
}

TEST_F(SignOut, RefusesAnotherGatewayBeforeTouchingAnything) {
  EXPECT_EQ(outcome_text(logout("acc-1", "https://gateway.example")),
            "error:Refused to send the desktop session to https://gateway.example: it is not the "
            "configured gateway");
  // The address is checked first, so a refusal leaves no half-done sign-out: the token is still
  // stored, no marker is written and nothing is sent.
  EXPECT_EQ(stored_token(), "ref-1");
  EXPECT_FALSE(std::filesystem::exists(marker_path()));
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace qv::gateway
