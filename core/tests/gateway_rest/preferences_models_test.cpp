// Request forms of the preference and model commands.

#include <gtest/gtest.h>

#include "gateway_rest/ai_preferences.h"
#include "gateway_rest/models.h"
#include "gateway_rest/rest_fixture.h"

namespace qv::gateway {
namespace {

using testing::ServerReply;

class PreferencesTest : public testing::RestFixture {
 protected:
  // Capturing by reference works because run() returns only once the answer is there, while both
  // parameters are still alive.
  std::string select(std::string provider, std::string model) {
    return testing::outcome_text(run([&](RestClient& rest, const std::string& base) {
      return update_model_selection(rest, {base, "tok", provider, model});
    }));
  }
};

// The write only has to report success, so its data of 7 is ignored and the answer comes from the
// read that follows. An empty model is sent and returned as "", not dropped, and the quote in the
// provider is escaped both ways.
TEST_F(PreferencesTest, SelectionIsStoredThenReadBack) {
  server.route("PUT", "/api/user/preferences", ServerReply(200, R"({"success":true,"data":7})"));
  server.route("GET", "/api/user/preferences/ai",
               ServerReply(200, R"({"success":true,"data":{"aiModel":"","aiProvider":"p\"q"}})"));
  EXPECT_EQ(select("p\"q", ""), R"(value:{"aiProvider":"p\"q","aiModel":""})");
  const auto seen = server.received();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].body, R"({"aiProvider":"p\"q","aiModel":""})");
  EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].target, "/api/user/preferences/ai");
  EXPECT_TRUE(seen[1].body.empty());
}

// A stored selection still counts as failed when it cannot be read back. Routing the same path
// again replaces the earlier reply, so the second selection meets the HTML page, which is no
// envelope and gives the shape error instead of the status.
TEST_F(PreferencesTest, AFailedReadBackFailsTheSelection) {
  server.route("PUT", "/api/user/preferences", ServerReply(200, R"({"success":true})"));
  server.route("GET", "/api/user/preferences/ai", ServerReply(502, R"({"success":false})"));
  EXPECT_EQ(select("p", "m"), "error:HTTP 502");
  server.route("GET", "/api/user/preferences/ai", ServerReply(502, "<html>bad gateway</html>"));
  EXPECT_EQ(select("p", "m"), "error:Unexpected response shape (HTTP 502)");
}

// The recorded count is the real check: one request means that the refusal ended the command
// before the read.
TEST_F(PreferencesTest, ARefusedSelectionIsNotReadBack) {
  server.route("PUT", "/api/user/preferences",
               ServerReply(403, R"({"success":false,"error":{"message":"Model not allowed"}})"));
  EXPECT_EQ(select("p", "m"), "error:Model not allowed");
  EXPECT_EQ(server.received().size(), 1u);
}

// The mode is passed on as given, even one that looks unknown, and é travels as UTF-8 rather than
// as an escape. A 201 counts as success just like a 200.
TEST_F(PreferencesTest, UsageModeIsSentUnchecked) {
  server.route("PUT", "/api/user/preferences", ServerReply(201, R"({"success":true})"));
  const auto answer = run([](RestClient& rest, const std::string& base) {
    return update_usage_mode(rest, {base, "tok", "TRIAL é"});
  });
  EXPECT_EQ(testing::outcome_text(answer), "value:null");
  EXPECT_EQ(server.received().at(0).body, R"({"usageMode":"TRIAL é"})");
}

class ModelsTest : public testing::RestFixture {};

// Only the request matters here, so the route answers 401 and no catalogue has to be written out.
// The route is registered without a query and still matches targets that have one.
TEST_F(ModelsTest, CatalogueQueryCarriesTheEncodedClientRole) {
  server.route("GET", "/api/models/catalog", ServerReply(401, R"({"error":{"message":"x"}})"));
  struct Case {
    std::optional<std::string> role;
    std::string target;
  };
  // An absent role becomes desktop_app, but an empty one is sent as empty. In "a b&c" the
  // ampersand must be escaped, or it would end the value and start another parameter.
  const Case cases[] = {
      {{}, "/api/models/catalog?clientRole=desktop_app"},
      {"a b&c", "/api/models/catalog?clientRole=a%20b%26c"},
      {"", "/api/models/catalog?clientRole="},
  };
  for (const auto& c : cases) {
    const auto answer = run([&](RestClient& rest, const std::string& base) {
      return models_catalog(rest, {base, "tok", c.role});
    });
    EXPECT_EQ(testing::outcome_text(answer), "error:HTTP 401");
    EXPECT_EQ(server.received().back().target, c.target);
  }
}

// Null counts as an absent role, while a number is refused during decoding, before there is any
// command to run. The dispatcher puts the key and command name in front of this same text.
TEST(ModelsArgs, AClientRoleOfAnotherTypeIsAnArgumentError) {
  EXPECT_TRUE(json::decode_text<ModelsCatalogArgs>(
                  R"({"gatewayUrl":"g","accessToken":"t","clientRole":null})")
                  .ok());
  EXPECT_EQ(
      json::decode_text<ModelsCatalogArgs>(R"({"gatewayUrl":"g","accessToken":"t","clientRole":5})")
          .error(),
      "invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace qv::gateway
