/*
 * Follows program launches from the moment they are delivered to the plugins that react to them.
 * The deep-link plugin keeps the URLs of this process's own launch for get_current and sends those
 * of later launches to the pages as events; the single-instance plugin passes later launches to a
 * callback. Both are connected through setup, which each plugin test calls before delivering
 * anything. Events travel over the bus to an outbox attached as the main page, where the tests
 * read them as JSON.
 */
#include "shell/plugins/launch_plugins.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/context.h"
#include "shell/event_bus.h"
#include "shell/page_outbox.h"
#include "shell/shell.h"

namespace qv::shell {
namespace {

TEST(DeepLinkArguments, KeepsOnlyUrlsOfTheConfiguredSchemes) {
  const auto context = build_context(generated::page_assets(), generated::shell_resources());
  ASSERT_TRUE(context) << context.error();
  const auto schemes = deep_link_schemes(context.value().config);
  ASSERT_EQ(schemes, std::vector<std::string>{"quorvantel"});
  const std::vector<std::string> arguments = {
      "quorvantel://oauth/callback?state=1-abc&provider=github&pollingToken=t",
      "QuorVantel:github-connect?status=connected",
      "--verbose",
      "https://example.com/",
      "/home/user/project",
      "quorvantel",
      "quorvantelx://spoof",
      "x-quorvantel://spoof",
      "",
      "quorvantel:",
  };
  EXPECT_EQ(deep_link_arguments(schemes, arguments),
            (std::vector<std::string>{
                "quorvantel://oauth/callback?state=1-abc&provider=github&pollingToken=t",
                "QuorVantel:github-connect?status=connected", "quorvantel:"}));
  // With no schemes configured, nothing passes as a link.
  EXPECT_TRUE(deep_link_arguments({}, arguments).empty());
}

// Records focus requests in order; opening and closing merely report success.
class RecordingWindows final : public WindowHost {
 public:
  Result<Ok> open(const WindowConfig& /*config*/) override { return Ok{}; }
  bool close(std::string_view /*label*/) override { return true; }
  bool focus(std::string_view label) override {
    focused.emplace_back(label);
    return true;
  }
  std::vector<std::string> focused;
};

struct Answer {
  bool ok = false;
  std::string text;
};

class LaunchPluginsTest : public ::testing::Test {
 protected:
  // The outbox gets a callback that does nothing, since the tests fetch events themselves through
  // events_sent.
  LaunchPluginsTest()
      : m_context(build_context(generated::page_assets(), generated::shell_resources()).value()),
        m_page(std::make_shared<PageOutbox>([] {})) {
    m_events.attach("main", m_page);
  }

  // Must run before a launch is delivered. A failed ASSERT ends only this helper.
  void set_up(Plugin& plugin) {
    ShellServices services{m_context, m_events, m_windows};
    ASSERT_TRUE(plugin.setup(services));
  }

  // Invokes the plugin directly, without a router and so without token or permission checks. The
  // name is put together as a page would send it, for example "plugin:deep-link|get_current". The
  // reply fills a local, so the command has to answer before invoke returns.
  static Answer call(Plugin& plugin, const std::string& command) {
    Answer answer;
    const std::string name = "plugin:" + std::string(plugin.name()) + "|" + command;
    plugin.invoke({name, "{}", "main", nullptr}, command, Reply([&](bool ok, std::string text) {
                    answer = {ok, std::move(text)};
                  }));
    return answer;
  }

  // Gives an empty string when no event is waiting, which tests use to show that nothing was sent.
  std::string events_sent() { return m_page->take(100, 1 << 20).json; }

  ShellContext m_context;
  EventBus m_events;
  RecordingWindows m_windows;
  // The plugins are locals of each test and this is a fixture member, so it outlives them.
  LaunchEvents m_launches;
  std::shared_ptr<PageOutbox> m_page;
};

TEST_F(LaunchPluginsTest, GetCurrentAnswersTheUrlsOfThisProcesssLaunchOnly) {
  auto plugin = make_deep_link_plugin(m_launches);
  set_up(*plugin);
  // Before any launch is delivered the answer is null, not an empty list.
  const auto before = call(*plugin, "get_current");
  EXPECT_TRUE(before.ok);
  EXPECT_EQ(before.text, "null");
  m_launches.deliver({.later = false, .urls = {"quorvantel://oauth/callback?x=1"}});
  // A later launch comes from another start of the program and must not replace the URLs of this
  // one.
  m_launches.deliver({.later = true, .urls = {"quorvantel://later"}});
  const auto after = call(*plugin, "get_current");
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.text, R"(["quorvantel://oauth/callback?x=1"])");
  EXPECT_FALSE(call(*plugin, "register_listener").ok);
}

TEST_F(LaunchPluginsTest, LaterUrlsReachThePagesAsOneEventPerLaunch) {
  auto plugin = make_deep_link_plugin(m_launches);
  set_up(*plugin);
  m_launches.deliver({.later = false, .urls = {"quorvantel://first"}});
  // A launch without URLs sends no event, and neither does the first launch, whose URLs wait for
  // get_current.
  m_launches.deliver({.later = true, .urls = {}});
  EXPECT_EQ(events_sent(), "");
  m_launches.deliver({.later = true, .urls = {"quorvantel://a?x=1", "quorvantel://b"}});
  // Two URLs from one launch arrive together in one event's array, so a page handles them as a
  // single launch.
  EXPECT_EQ(events_sent(),
            R"([[1,"deep-link://new-url",["quorvantel://a?x=1","quorvantel://b"]]])");
  // The later URLs have not been added to the first launch's.
  EXPECT_EQ(call(*plugin, "get_current").text, R"(["quorvantel://first"])");
}

TEST_F(LaunchPluginsTest, SingleInstanceHandsOverEveryLaterLaunchOnly) {
  std::vector<std::vector<std::string>> handed;
  // The callback runs within deliver and gets the window host from setup, so it can bring the main
  // window forward.
  auto plugin =
      make_single_instance_plugin(m_launches, [&](WindowHost& windows, const Launch& launch) {
        handed.push_back(launch.urls);
        windows.focus("main");
      });
  set_up(*plugin);
  m_launches.deliver({.later = false, .urls = {"quorvantel://first"}});
  m_launches.deliver({.later = true, .urls = {}});
  m_launches.deliver({.later = true, .urls = {"quorvantel://x"}});
  // The empty entry is the later launch without URLs: starting the program again is handed over
  // even then, so the window still gets focus. The first launch does not appear.
  EXPECT_EQ(handed, (std::vector<std::vector<std::string>>{{}, {"quorvantel://x"}}));
  EXPECT_EQ(m_windows.focused, (std::vector<std::string>{"main", "main"}));
  // This plugin offers the page no commands, so a call is rejected.
  EXPECT_FALSE(call(*plugin, "anything").ok);
}

}  // namespace
}  // namespace qv::shell
