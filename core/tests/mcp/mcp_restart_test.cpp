// A tool call that finds its server dead restarts it from its configuration and tries once
// more, within a limit of restarts per window.

#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "mcp/mcp_test_support.h"

namespace qv::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(McpRestart, AServerThatDiesDuringACallIsRestartedAndTheCallRetried) {
  McpCommands mcp;
  TempDir dir;
  mcp.start_server(fake_server_config("once", {"--crash-once", (dir / "crashed").string()}));
  const int first = mcp.pid_of("once");
  const auto answer = mcp.execute("once", "crash-once", {{"n", 1}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(json::parse(answer.value()), json::parse(R"({"survived":{"n":1}})"));
  EXPECT_NE(mcp.pid_of("once"), first);
  EXPECT_TRUE(is_reaped(first));
  EXPECT_EQ(mcp.registered("once")->restart_window().count, 1U);
}

TEST(McpRestart, AServerThatExitedBetweenCallsMeetsABrokenPipeAndIsRestarted) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("gone"));
  const int first = mcp.pid_of("gone");
  ASSERT_TRUE(mcp.execute("gone", "exit-after-reply").ok());
  ASSERT_TRUE(eventually([&] { return has_ended(first); }));

  // The write meets the closed pipe: an error text, never a signal that ends the program.
  auto dead = mcp.registered("gone");
  auto write = mcp.run(dead->request("tools/call", {{"name", "echo"}}, 5s));
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error(), "MCP request write failed: Broken pipe (os error 32)");
  dead.reset();

  const auto answer = mcp.execute("gone", "echo", {{"again", true}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_NE(mcp.pid_of("gone"), first);
  EXPECT_TRUE(is_reaped(first));
}

TEST(McpRestart, TheFourthRestartInTheWindowIsRefusedUntilTheWindowIsOver) {
  auto clock = std::make_shared<ManualClock>();
  McpCommands mcp({.now = [clock] { return clock->now(); }});
  mcp.start_server(fake_server_config("crashy"));
  for (int restart = 1; restart <= 3; ++restart) {
    // Restarted, and the retry meets a dead server again: no second restart.
    EXPECT_EQ(mcp.execute("crashy", "crash").error(), "MCP server process exited unexpectedly")
        << restart;
    EXPECT_EQ(mcp.registered("crashy")->restart_window().count, unsigned(restart));
  }
  clock->seconds = 599;
  auto dead = mcp.registered("crashy");
  EXPECT_EQ(mcp.execute("crashy", "echo").error(),
            "MCP server 'crashy' exceeded 3 restarts in 10-minute window");
  EXPECT_EQ(mcp.registered("crashy"), dead) << "the dead server stays registered";
  EXPECT_EQ(dead->restart_window().count, 3U);

  clock->seconds = 600;
  const auto answer = mcp.execute("crashy", "echo");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(mcp.registered("crashy")->restart_window().count, 1U);
  EXPECT_EQ(mcp.registered("crashy")->restart_window().start, clock->now());
}

}  // namespace
}  // namespace qv::testing
