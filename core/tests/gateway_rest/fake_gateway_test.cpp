// The commands against the fake gateway's demo account: the shapes both sides agree on.

#include "common/fake_gateway.h"

#include <exception>
#include <optional>

#include <gtest/gtest.h>

#include "gateway_rest/ai_preferences.h"
#include "gateway_rest/api_keys.h"
#include "gateway_rest/conversations.h"
#include "gateway_rest/models.h"
#include "gateway_rest/rest_fixture.h"

namespace qv::gateway {
namespace {

// The one token these tests expect the fake gateway to accept; "stale" and the empty token are
// refused below.
constexpr const char* kDemoToken = "demo-access-token";

class FakeGatewayTest : public testing::RestFixture {
 protected:
  // The gateway is a separate Node process that a loaded machine can slow well past the
  // fixture's 3 s: the production time-outs apply here.
  FakeGatewayTest() : RestFixture(rest_options()) {}

  // A gateway that cannot start skips the test instead of failing it. Skipping in SetUp also keeps
  // the test body from running, so url() never reads the empty optional.
  void SetUp() override {
    try {
      m_gateway.emplace();
    } catch (const std::exception& failure) {
      GTEST_SKIP() << failure.what();
    }
  }

  const std::string& url() const { return m_gateway->http_url(); }

  // Runs the call against the fake gateway instead of the fixture's own server. ASSERT_TRUE cannot
  // be used in a function that returns a value, so a failure is recorded and null is returned. A
  // caller that expects null still fails through that record.
  json::Value answer(const testing::Call& call) {
    const auto result = run(call, url());
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? result.value() : json::Value();
  }

 private:
  std::optional<qv::testing::FakeGateway> m_gateway;
};

// The calls share one account whose state lives in the gateway, so their order matters. The
// selection is checked while the usage mode is still SAAS; only then is the mode changed to BYOK
// and read back. Moving the mode change up would alter the text expected from the selection.
TEST_F(FakeGatewayTest, EveryCommandReadsTheDemoAccount) {
  const GatewayAuthArgs auth{"", kDemoToken};
  // The base address is known only inside the callback, so the shared arguments start with an
  // empty address and are completed in a copy. The added slash checks again that a trailing one is
  // tolerated.
  const auto with_base = [](GatewayAuthArgs args, const std::string& base) {
    args.gateway_url = base + "/";
    return args;
  };
  // The limit of 2 is less than the account holds, hence two conversations and hasMore set.
  // Listing before the deletion keeps both results independent of it.
  const auto list = answer([&](RestClient& rest, const std::string& base) {
    return chat_conversations(rest, {base, kDemoToken, 2, " desktop "});
  });
  EXPECT_EQ(list["conversations"].size(), 2u);
  EXPECT_EQ(list["hasMore"], true);
  EXPECT_TRUE(answer([&](RestClient& rest, const std::string& base) {
                return chat_delete_conversation(rest, {base, kDemoToken, "conv-1"});
              }).is_null());
  EXPECT_EQ(answer([&](RestClient& rest, const std::string& base) {
              return usage_summary(rest, with_base(auth, base));
            })["data"]["usage"]["aiRequests"],
            312);
  EXPECT_TRUE(answer([&](RestClient& rest, const std::string& base) {
                return billing_portal(rest, with_base(auth, base));
              }).contains("url"));
  EXPECT_EQ(answer([&](RestClient& rest, const std::string& base) {
              return update_model_selection(rest, {base, kDemoToken, "anthropic", "claude"});
            }).dump(),
            R"({"aiProvider":"anthropic","aiModel":"claude","usageMode":"SAAS"})");
  EXPECT_TRUE(answer([&](RestClient& rest, const std::string& base) {
                return update_usage_mode(rest, {base, kDemoToken, "BYOK"});
              }).is_null());
  EXPECT_EQ(answer([&](RestClient& rest, const std::string& base) {
              return ai_preferences(rest, with_base(auth, base));
            })["usageMode"],
            "BYOK");
  // The space in the role has to be encoded for the query and decoded by the gateway; getting the
  // same text back shows that both sides agree.
  const auto catalog = answer([&](RestClient& rest, const std::string& base) {
    return models_catalog(rest, {base, kDemoToken, "desktop app"});
  });
  EXPECT_EQ(catalog["clientRole"], "desktop app");
  EXPECT_EQ(catalog["providers"][1]["unavailableReason"], "no_user_key");
  EXPECT_EQ(answer([&](RestClient& rest, const std::string& base) {
              return models_providers(rest, with_base(auth, base));
            })["providers"][0]["models"][0]["category"],
            nullptr);
  EXPECT_EQ(answer([&](RestClient& rest, const std::string& base) {
              return api_keys_list(rest, with_base(auth, base));
            })["apiKeys"][0]["masked"],
            "sk-...a1b2");
}

// The key list passes on the gateway's own message, while the summary and the catalogue report
// only the status. For the catalogue this follows from its plain-body reader, which checks the
// status before it looks at the body.
TEST_F(FakeGatewayTest, AWrongTokenGetsTheGatewaysMessageOrItsStatus) {
  // Failures are the expected result here, so this uses run() directly; answer() would record each
  // of them as a test failure.
  const auto failure = [&](const testing::Call& call) {
    return testing::outcome_text(run(call, url()));
  };
  EXPECT_EQ(failure([](RestClient& rest, const std::string& base) {
              return api_keys_list(rest, {base, "stale"});
            }),
            "error:Invalid or expired access token");
  EXPECT_EQ(failure([](RestClient& rest, const std::string& base) {
              return usage_summary(rest, {base, "stale"});
            }),
            "error:HTTP 401");
  EXPECT_EQ(failure([](RestClient& rest, const std::string& base) {
              return models_catalog(rest, {base, "", {}});
            }),
            "error:HTTP 401");
}

}  // namespace
}  // namespace qv::gateway
