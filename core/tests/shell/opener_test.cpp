/*
 * Checks which addresses may leave the app and how they are handed to the desktop. The first test
 * puts single addresses to url_in_scope. The fixture's tests call the opener plugin through
 * PluginHarness, while a script placed first on PATH notes the arguments it was started with. That
 * record is read back after the GLib main loop has been turned by hand, since no window runs it
 * here. The last test reads the packaged permission sets that decide which window may call which
 * plugin.
 */
#include <chrono>
#include <cstdlib>

#include <glib.h>
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "plugin_harness.h"
#include "shell/plugins/opener_plugin.h"
#include "shell/url_scope.h"

namespace qv::shell {
namespace {

const std::vector<std::string> kScope{"mailto:*", "tel:*", "http://*", "https://*"};

TEST(UrlScope, AllowsOnlyTheScopesSchemes) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://quorvantel.example/download?x=1#top", true},
      {"HTTPS://quorvantel.example/", true},
      {"http://127.0.0.1:5173/", true},
      {"mailto:support@quorvantel.example", true},
      {"tel:+15550100", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://example.com/", false},
      {"https:example.com", false},
      {"httpsx://example.com", false},
      {"//example.com", false},
      {"https", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {" https://example.com/", false},
      {"quorvantel://oauth/callback", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url_in_scope(c.url, kScope), c.allowed) << c.url;
  }
  // An empty scope allows nothing.
  EXPECT_FALSE(url_in_scope("https://example.com/", {}));
}

// Runs with a stand-in xdg-open first on PATH that records its arguments. The record appears by
// rename, whole, so a reader never sees the file the shell has created but not yet written.
class OpenerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto script = m_dir.write(
        "bin/xdg-open",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.calls\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Copied into a string because the setenv call that follows may invalidate getenv's pointer.
    // PATH must be set when the test starts, as a null pointer cannot be assigned here.
    m_saved_path = std::getenv("PATH");
    ::setenv("PATH", ((m_dir / "bin").string() + ":" + m_saved_path).c_str(), 1);
    ASSERT_TRUE(m_plugin->setup(m_harness.services()));
  }
  void TearDown() override { ::setenv("PATH", m_saved_path.c_str(), 1); }

  // The launcher's exit reaches the plugin through the main loop.
  std::string recorded_calls() {
    const auto calls = m_dir / "bin" / "xdg-open.calls";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // FALSE keeps the iteration from blocking, so the deadline is still checked when the loop has
    // nothing to do.
    while (!std::filesystem::exists(calls) && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
    }
    // The record can appear before the launcher has exited, so some more turns give the loop a
    // chance to deliver that exit.
    for (int i = 0; i < 100; ++i) {
      g_main_context_iteration(nullptr, FALSE);
    }
    return qv::testing::file_contents(calls);
  }

  qv::testing::TempDir m_dir;
  std::string m_saved_path;
  testing::PluginHarness m_harness;
  std::unique_ptr<Plugin> m_plugin = make_opener_plugin();
};

TEST_F(OpenerPluginTest, HandsAScopedAddressToTheSystemAsOneArgument) {
  // A shell would act on the & and the $(id). The script prints one argument per line, so the
  // address followed by a single line break proves it arrived unsplit and unexpanded.
  const std::string url = "https://quorvantel.example/a?b=1&c=$(id)";
  const auto answer = m_harness.call(*m_plugin, "open_url", {{"url", url}});
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(recorded_calls(), url + "\n");
}

TEST_F(OpenerPluginTest, RefusesAddressesOutsideItsScope) {
  const auto answer = m_harness.call(*m_plugin, "open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, "Not allowed to open url file:///etc/passwd");
  const auto missing = m_harness.call(*m_plugin, "open_url", nlohmann::json::object());
  EXPECT_EQ(missing.text,
            "invalid args `url` for command `plugin:opener|open_url`: missing field `url`");
  EXPECT_FALSE(std::filesystem::exists(m_dir / "bin" / "xdg-open.calls"));
}

TEST(PermissionSets, GrantPluginsPageScriptsToTheWindowsThatMayUseThem) {
  testing::PluginHarness harness;
  const auto& permissions = harness.services().context.permissions;
  for (const auto* plugin : {"log", "dialog", "notification", "store", "opener"}) {
    EXPECT_TRUE(permissions.grants_plugin("main", plugin)) << plugin;
    // Of these five plugins the preview window may use just "log".
    EXPECT_EQ(permissions.grants_plugin("mobile-preview", plugin), std::string(plugin) == "log")
        << plugin;
  }
  // Plugin names match whole: "stor" gains nothing from being the start of "store".
  EXPECT_FALSE(permissions.grants_plugin("main", "stor"));
  EXPECT_FALSE(permissions.grants_plugin("elsewhere", "log"));
  const auto& scripts = harness.services().context.plugin_scripts;
  EXPECT_TRUE(scripts.contains("opener"));
  EXPECT_TRUE(scripts.contains("notification"));
}

}  // namespace
}  // namespace qv::shell
