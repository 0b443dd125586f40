/*
 * Checks the configuration packed into the program and the parsers that read it. build_context
 * turns the generated page assets and shell resources into one context holding the window
 * settings, the permission sets and the bridge script, and the first tests compare it with literal
 * values. The remaining tests feed the parsers broken JSON, fill in the bridge script's
 * placeholders and draw launch tokens. A deliberate change to the packed resources has to be
 * repeated in the literals here.
 */
#include <set>

#include <gtest/gtest.h>

#include "shell/asset_server.h"
#include "shell/bridge_script.h"
#include "shell/context.h"

namespace qv::shell {
namespace {

// Builds a new context on every call, so no test sees another's changes.
ShellContext packaged() {
  return build_context(generated::page_assets(), generated::shell_resources()).value();
}

TEST(PackagedConfiguration, DeclaresTheMainWindow) {
  const auto context = packaged();
  // Refers into context, which therefore has to stay a named local for the whole test.
  const auto& config = context.config;
  EXPECT_EQ(config.product_name, "Quorvantel Desktop");
  EXPECT_EQ(config.version, "0.1.20");
  EXPECT_EQ(config.identifier, "com.quorvantel.desktop");
  ASSERT_EQ(config.windows.size(), 1U);
  const auto* main = config.window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->create);
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "Quorvantel");
  EXPECT_EQ(main->size.width, 1280);
  EXPECT_EQ(main->size.height, 820);
  ASSERT_TRUE(main->min_size);
  EXPECT_EQ(main->min_size->width, 720);
  EXPECT_EQ(main->min_size->height, 480);
  EXPECT_FALSE(main->max_size);
  EXPECT_TRUE(main->center);
  EXPECT_TRUE(main->drag_drop_enabled);
  EXPECT_EQ(main->theme, "Dark");
  EXPECT_EQ(main->platform_settings["trafficLightPosition"],
            (nlohmann::json{{"x", 16}, {"y", 18}}));
  EXPECT_EQ(main->platform_settings["windowEffects"]["effects"][0], "sidebar");
  // This window has a permission set but no entry in the configuration, and looking up an
  // undeclared label gives null.
  EXPECT_EQ(config.window("mobile-preview"), nullptr);
  // The exact length catches edits anywhere in the policy that change its size; such an edit needs
  // this number updated.
  EXPECT_EQ(config.content_security_policy.size(), 419U);
  // The page may connect only to itself and the bridge here; the page build adds the gateway.
  EXPECT_NE(config.content_security_policy.find("connect-src 'self' ipc: http://ipc.localhost;"),
            std::string::npos);
  EXPECT_EQ(config.plugins["deep-link"]["desktop"]["schemes"][0], "quorvantel");
  EXPECT_FALSE(config.plugins["updater"]["active"].get<bool>());
}

TEST(PackagedConfiguration, GrantsEachWindowItsPermissionSet) {
  const auto context = packaged();
  const auto& permissions = context.permissions;
  struct Case {
    std::string plugin;
    std::string command;
    bool main;
    bool mobile_preview;
  };
  // The columns after the command say whether main and mobile-preview may call it. The preview
  // window gets only the first five. The "nonexistent" row shows that permission is given per
  // command: main may use store, but not a command its set does not list.
  const Case cases[] = {
      {"app", "version", true, true},       {"event", "emit", true, true},
      {"window", "inner_size", true, true}, {"log", "log", true, true},
      {"menu", "popup", true, true},        {"store", "get", true, false},
      {"dialog", "open", true, false},      {"notification", "notify", true, false},
      {"opener", "open_url", true, false},  {"deep-link", "get_current", true, false},
      {"vault", "initialize", true, false}, {"fs", "read_file", false, false},
      {"updater", "check", false, false},   {"store", "nonexistent", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissions.allows("main", c.plugin, c.command), c.main) << c.plugin << c.command;
    EXPECT_EQ(permissions.allows("mobile-preview", c.plugin, c.command), c.mobile_preview)
        << c.plugin << c.command;
  }
  // The order of the patterns is compared too. A plugin without a URL scope gives an empty list,
  // as store does below.
  EXPECT_EQ(permissions.url_scope("opener"),
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(permissions.url_scope("store").empty());
}

TEST(PermissionSets, RejectsAWindowGrantedAnUnknownSet) {
  // The window names the set store while sets is empty, so the mistake surfaces when parsing and
  // not at the first call.
  const auto parsed = PermissionSets::parse(R"({"sets":{},"windows":{"main":["store"]}})");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), "window main is granted the unknown permission set store");
  EXPECT_FALSE(PermissionSets::parse("{"));
}

TEST(AppConfig, ReportsAMissingKey) {
  const auto parsed = parse_app_config(R"({"productName":"x"})");
  ASSERT_FALSE(parsed);
  // Only the prefix is compared, which leaves the wording about the missing key free to change.
  EXPECT_TRUE(parsed.error().starts_with("invalid application configuration")) << parsed.error();
}

TEST(BridgeScript, CarriesTheTokenAndTheEscapedWindowLabel) {
  const auto context = packaged();
  // Makes sure the placeholder exists before it is replaced; otherwise its absence afterwards
  // would prove nothing.
  ASSERT_NE(context.bridge_script.find("__QV_LAUNCH_TOKEN__"), std::string::npos);
  const auto script = bridge_script_for(context.bridge_script, "abc123", R"(odd"label\)");
  EXPECT_EQ(script.find("__QV_LAUNCH_TOKEN__"), std::string::npos);
  EXPECT_EQ(script.find("__QV_WINDOW_LABEL__"), std::string::npos);
  EXPECT_NE(script.find(R"("abc123")"), std::string::npos);
  EXPECT_NE(script.find(R"("odd\"label\\")"), std::string::npos);
}

TEST(LaunchToken, IsFreshHexEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const auto token = new_launch_token();
    // 64 hex digits stand for 32 bytes.
    EXPECT_EQ(token.size(), 64U);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(token);
  }
  // A set drops duplicates, so it reaches 8 only if all eight tokens differ.
  EXPECT_EQ(seen.size(), 8U);
}

}  // namespace
}  // namespace qv::shell
