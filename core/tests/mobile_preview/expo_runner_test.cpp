/*
 * Tests how Expo preview servers are launched and looked after, one per project, using a fake Expo
 * process. The first tests check port choice, arguments and environment filtering without starting
 * anything. The fixture tests then start, reload, restart and stop servers and compare three views
 * of the result: the returned value, the lifecycle events found by phase and pid, and a dump of
 * the arguments, directory and environment the process saw. Variables set before a start steer the
 * fake process, so they must come first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/captured_log.h"
#include "expo_test_support.h"
#include "mobile_preview/expo_launch.h"
#include "support/unique_fd.h"

namespace qv::mobile_preview::testing {
namespace {

using qv::testing::is_reaped;

// Holds a port on 127.0.0.1 while it lives; invalid when the port was taken already.
class HeldPort {
 public:
  // Close-on-exec keeps a child process from inheriting the socket and holding the port after this
  // object is gone.
  explicit HeldPort(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If `socket` failed, `bind` on its invalid descriptor fails too, so that case also ends as
    // not held.
    m_held = ::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(m_fd.get(), 1) == 0;
  }
  bool held() const { return m_held; }

 private:
  UniqueFd m_fd;
  bool m_held = false;
};

// The range includes both ends: 19005 and 19037 are refused by name, while 19036 is accepted when
// free.
TEST(ExpoLaunch, PortChoice) {
  EXPECT_EQ(choose_expo_port(19005).error(),
            "preferred port 19005 is outside the allowed expo range 19006-19036");
  EXPECT_EQ(choose_expo_port(19037).error(),
            "preferred port 19037 is outside the allowed expo range 19006-19036");
  // Another program on the machine may have this port, so the check is made only when it is free.
  if (is_port_free(19036)) {
    EXPECT_EQ(choose_expo_port(19036).value(), 19036);
  }
  const HeldPort first(19006);
  const HeldPort preferred(19020);
  if (!first.held() || !preferred.held()) {
    GTEST_SKIP() << "the Expo ports are in use on this machine";
  }
  // With 19006 held the search has to move past it; if nothing else in the range is in use, that
  // gives 19007.
  const auto chosen = choose_expo_port(std::nullopt);
  ASSERT_TRUE(chosen);
  EXPECT_GT(chosen.value(), 19006);
  EXPECT_EQ(choose_expo_port(19020).value(), chosen.value())
      << "a taken preferred port leads to the search from the start of the range";
  std::vector<std::unique_ptr<HeldPort>> all;
  // `held()` is not asked here: a port that cannot be bound is already taken, as 19020 is by
  // `preferred`, and that serves just as well for filling the range.
  for (std::uint16_t port = 19007; port <= 19036; ++port) {
    all.push_back(std::make_unique<HeldPort>(port));
  }
  EXPECT_EQ(choose_expo_port(std::nullopt).error(), "no free TCP port in 19006-19036");
}

TEST(ExpoLaunch, ArgumentsAndEnvironment) {
  EXPECT_EQ(expo_start_args(19006, false),
            (std::vector<std::string>{"start", "--web", "--localhost", "--port", "19006"}));
  // The flag goes last, which the restart checks further down rely on.
  EXPECT_EQ(expo_start_args(19010, true).back(), "--clear");
  // NODE_OPTIONS and names starting with QUORVANTEL_ are dropped in any letter case. Of the
  // npm_config_ names, cache, registry and userconfig stay with their spelling unchanged, while
  // loglevel and the bare prefix go.
  const Environment inherited = {
      {"PATH", "/bin"},
      {"NODE_OPTIONS", "--inspect"},
      {"node_options", "--inspect"},
      {"QUORVANTEL_TOKEN", "x"},
      {"quorvantel_other", "x"},
      {"npm_config_cache", "/c"},
      {"NPM_CONFIG_REGISTRY", "r"},
      {"Npm_Config_Userconfig", "u"},
      {"NPM_CONFIG_LOGLEVEL", "silly"},
      {"npm_config_", "bare"},
      {"HOME", "/home/me"},
      {"QUORVANTELX", "kept: no underscore"},
  };
  const Environment expected = {
      {"PATH", "/bin"},
      {"npm_config_cache", "/c"},
      {"NPM_CONFIG_REGISTRY", "r"},
      {"Npm_Config_Userconfig", "u"},
      {"HOME", "/home/me"},
      {"QUORVANTELX", "kept: no underscore"},
  };
  EXPECT_EQ(expo_environment(inherited), expected);
}

// Adds nothing to its base; it gives these tests their own suite name.
class ExpoRunner : public ExpoTest {};

// One session carried through all its steps, each using the port and pid of an earlier one, so the
// steps cannot be reordered. The variables are set before the first start so that the filter has
// something to remove and something to keep.
TEST_F(ExpoRunner, StartStatusReloadRestartAndStop) {
  ::setenv("node_options", "--max-old-space-size=64", 1);
  ::setenv("QUORVANTEL_TEST_SECRET", "secret", 1);
  ::setenv("npm_config_cache", "/tmp/npm-cache", 1);
  const std::string app = project("app");
  const auto started = start(app);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(started.value().project_root, app);
  const std::uint16_t port = started.value().port;
  EXPECT_GE(port, kExpoFirstPort);
  // Read without polling, so the event must be out by the time the start returns. Ordered JSON
  // compares members in sequence, so the key order is checked as well.
  EXPECT_EQ(lifecycle().at(0), (ordered_json{{"projectRoot", app},
                                             {"phase", "started"},
                                             {"port", port},
                                             {"pid", started.value().pid}}));
  const auto dump = take_dump();
  EXPECT_EQ(dump["argv"],
            (nlohmann::json{"start", "--web", "--localhost", "--port", std::to_string(port)}));
  EXPECT_EQ(dump["cwd"], app);
  EXPECT_FALSE(dump["env"].contains("node_options"));
  EXPECT_FALSE(dump["env"].contains("QUORVANTEL_TEST_SECRET"));
  EXPECT_EQ(dump["env"]["npm_config_cache"], "/tmp/npm-cache");
  EXPECT_EQ(start(app).error(), "mobile preview is already running for this project");

  // Both streams reach the status, in arrival order.
  ASSERT_TRUE(eventually([&] { return status(app).value()["recentLogLines"].size() == 2; }));
  const auto running = status(app).value();
  EXPECT_EQ(running["running"], true);
  EXPECT_EQ(running["port"], port);
  // The lines come from two separate streams, so either may arrive first.
  EXPECT_THAT(
      running["recentLogLines"].get<std::vector<std::string>>(),
      ::testing::UnorderedElementsAre("Web is waiting on http://localhost:" + std::to_string(port),
                                      "warning: fake expo logs on standard error too"));

  EXPECT_EQ(reload(app).value(), (ordered_json{{"attempted", true}, {"viaStdin", true}}));
  // Polled because the reload answers once the input is written, while the process reports it
  // later through its own output.
  EXPECT_TRUE(eventually([&] { return logged("reload requested"); }));

  const auto restarted = restart(app, false);
  ASSERT_TRUE(restarted) << restarted.error();
  EXPECT_EQ(restarted.value().port, port) << "the old port is offered first";
  // The event carries the old server's pid, not the new one's.
  EXPECT_EQ(wait_for_phase("restarting", started.value().pid)["port"], port);
  // The port being the last argument shows that `--clear` was not passed.
  EXPECT_EQ(take_dump()["argv"].back(), std::to_string(port));
  // The old server's waiter finds its entry gone and touches nothing of the new one.
  EXPECT_FALSE(wait_for_phase("exited").is_null());
  // Asked only after the old server's exit was seen; had its waiter removed the new entry, the pid
  // would be missing here.
  EXPECT_EQ(status(app).value()["pid"], restarted.value().pid);

  const auto cleared = restart(app, true);
  ASSERT_TRUE(cleared) << cleared.error();
  const auto cleared_dump = take_dump();
  EXPECT_EQ(cleared_dump["argv"].back(), "--clear");

  const auto stopped = stop(app);
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(stopped.value(), (ordered_json{{"projectRoot", app},
                                           {"running", false},
                                           {"recentLogLines", ordered_json::array()}}));
  EXPECT_EQ(wait_for_phase("stopped", cleared.value().pid)["port"], cleared.value().port);
  // The grandchild is not a child of this program, so another process reaps it at a time the test
  // does not control; hence the polling.
  EXPECT_TRUE(eventually([&] { return is_reaped(cleared_dump["grandchild"].get<int>()); }))
      << "the whole group ends";
  EXPECT_EQ(status(app).value()["running"], false);
  // Counted after the "stopped" event has arrived, so a late event from the first stop cannot
  // upset the comparison.
  const auto events_before = lifecycle().size();
  EXPECT_TRUE(stop(app));
  EXPECT_EQ(reload(app).value(),
            (ordered_json{{"attempted", false},
                          {"viaStdin", false},
                          {"softFailureReason", "no active preview session"}}));
  EXPECT_EQ(lifecycle().size(), events_before) << "stopping what is not running sends nothing";
}

TEST_F(ExpoRunner, AServerIgnoringTermIsKilled) {
  ::setenv("FAKE_EXPO_IGNORE_TERM", "1", 1);
  const std::string app = project("app");
  const auto started = start(app);
  ASSERT_TRUE(started) << started.error();
  // Taken while the server runs, as it names the grandchild whose end is checked after the stop.
  const auto dump = take_dump();
  ASSERT_TRUE(stop(app));
  EXPECT_TRUE(logged("TERM ignored")) << "the polite signal came first";
  EXPECT_TRUE(eventually([&] { return is_reaped(static_cast<int>(started.value().pid)); }));
  EXPECT_TRUE(eventually([&] { return is_reaped(dump["grandchild"].get<int>()); }));
}

// An exit with code 3 is reported as `exitCode` 3. A process ended by a signal has no exit code,
// and the key is then absent rather than null.
TEST_F(ExpoRunner, ExitCodeOrSignal) {
  const std::string app = project("app");
  ::setenv("FAKE_EXPO_EXIT_CODE", "3", 1);
  const auto quitting = start(app);
  ASSERT_TRUE(quitting) << quitting.error();
  const auto exited = wait_for_phase("exited", quitting.value().pid);
  EXPECT_EQ(exited, (ordered_json{{"projectRoot", app},
                                  {"phase", "exited"},
                                  {"port", quitting.value().port},
                                  {"pid", quitting.value().pid},
                                  {"exitCode", 3}}));
  EXPECT_EQ(lifecycle().at(0)["phase"], "started") << "a server that ends at once starts first";
  // Read right after the exit event without polling, so the session must be gone by the time that
  // event is seen.
  EXPECT_EQ(status(app).value()["running"], false) << "and leaves no session";

  ::unsetenv("FAKE_EXPO_EXIT_CODE");
  const auto killed = start(app);
  ASSERT_TRUE(killed) << killed.error();
  take_dump();
  ::kill(static_cast<pid_t>(killed.value().pid), SIGKILL);
  // The pid is needed because the first server's "exited" event has already been recorded.
  const auto ended = wait_for_phase("exited", killed.value().pid);
  EXPECT_FALSE(ended.contains("exitCode"));
  EXPECT_EQ(ended["port"], killed.value().port);
}

// Both starts are spawned before either is waited for, so looking for a running server and
// claiming the project must act as one step.
TEST_F(ExpoRunner, TwoStartsForOneProjectRunOneServer) {
  const std::string app = project("app");
  auto one = qv::testing::spawn_task(
      m_runtime, start_expo(m_state, m_runtime, workspace(), app, std::nullopt, false));
  auto two = qv::testing::spawn_task(
      m_runtime, start_expo(m_state, m_runtime, workspace(), app, std::nullopt, false));
  auto first = *one.get();
  auto second = *two.get();
  // Exactly one succeeds, but either may win; the next check picks the loser's error.
  EXPECT_NE(first.ok(), second.ok());
  EXPECT_EQ((first ? second : first).error(), "mobile preview is already running for this project");
}

TEST_F(ExpoRunner, AWriteToAClosedInputIsASoftFailure) {
  ::setenv("FAKE_EXPO_CLOSE_STDIN", "1", 1);
  const std::string app = project("app");
  ASSERT_TRUE(start(app));
  // Without this wait the write could still find the pipe open and succeed.
  ASSERT_TRUE(eventually([&] { return logged("stdin closed"); }));
  EXPECT_EQ(reload(app).value(),
            (ordered_json{{"attempted", true},
                          {"viaStdin", false},
                          {"softFailureReason", "stdin write failed: Broken pipe (os error 32)"}}));
  // The failed write gave up the input, so the second reload does not try to write and gives
  // another reason.
  EXPECT_EQ(
      reload(app).value(),
      (ordered_json{{"attempted", false},
                    {"viaStdin", false},
                    {"softFailureReason", "stdin not available; relying on Metro file watcher"}}));
}

TEST_F(ExpoRunner, TextThatIsNotUtf8EndsOneStreamOnly) {
  qv::testing::capture_log();
  ::setenv("FAKE_EXPO_BAD_UTF8", "1", 1);
  const std::string app = project("app");
  ASSERT_TRUE(start(app));
  EXPECT_TRUE(eventually([&] { return logged("stdout goes on"); }));
  EXPECT_TRUE(qv::testing::wait_for_log_line("log pump read error", 0));
  // Checked last: once the other stream has gone on and the read error is logged, a line from the
  // broken stream would have had its chance to appear.
  EXPECT_FALSE(logged("after the bad line"));
}

TEST_F(ExpoRunner, QuittingStopsEveryServer) {
  const std::string one = project("one");
  const std::string two = project("two");
  const auto first = start(one);
  const auto second = start(two);
  ASSERT_TRUE(first && second);
  // Returns when the stop of all servers has finished; each project then has its own "stopped"
  // event.
  qv::testing::run_task(m_runtime, stop_all_expo(m_state));
  EXPECT_FALSE(wait_for_phase("stopped", first.value().pid).is_null());
  EXPECT_FALSE(wait_for_phase("stopped", second.value().pid).is_null());
  EXPECT_TRUE(eventually([&] { return is_reaped(static_cast<int>(first.value().pid)); }));
  EXPECT_TRUE(eventually([&] { return is_reaped(static_cast<int>(second.value().pid)); }));
}

TEST_F(ExpoRunner, StartFailures) {
  const std::string app = project("app");
  const qv::testing::TempDir outside;
  struct Case {
    std::string workspace;
    std::string root;
    std::optional<std::uint16_t> port;
    std::string error;
  };
  // With the binary gone, a start that passes the earlier checks still fails, on the last row. The
  // other rows give their own texts despite this, which shows that paths and port are checked
  // before the binary is looked up.
  fs::remove(m_workspace / "node_modules/.bin/expo");
  const Case cases[] = {
      {workspace(), outside.path().string(), {}, "candidate path escapes workspace root"},
      {workspace() + "/gone",
       app,
       {},
       "workspace not accessible: No such file or directory (os error 2)"},
      {workspace(),
       app + "/gone",
       {},
       "candidate path not accessible: No such file or directory (os error 2)"},
      {workspace(), app, 19005,
       "preferred port 19005 is outside the allowed expo range 19006-19036"},
      {workspace(),
       app,
       {},
       "workspace-local expo binary was not found; run the project's install first"},
  };
  for (const auto& c : cases) {
    // Calls the function directly, since the rows vary the workspace and the preferred port.
    const auto started = qv::testing::run_task(
        m_runtime, start_expo(m_state, m_runtime, c.workspace, c.root, c.port, false));
    ASSERT_FALSE(started) << c.error;
    EXPECT_EQ(started.error(), c.error);
  }
  EXPECT_EQ(stop(outside.path().string()).error(), "candidate path escapes workspace root");
  EXPECT_EQ(status(outside.path().string()).error(), "candidate path escapes workspace root");
  EXPECT_EQ(reload(outside.path().string()).error(), "candidate path escapes workspace root");
  // None of the refused calls, starts or otherwise, may have sent an event.
  EXPECT_TRUE(lifecycle().empty());
}

}  // namespace
}  // namespace qv::mobile_preview::testing
