// Tunnel starts and stops against a fake tunnel client placed in a test home folder: a shell
// script that prints its address like the real client (or fails, or stays silent) as the
// FAKE_TUNNEL_MODE variable says, and logs each start to FAKE_TUNNEL_LOG.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "common/async_run.h"
#include "common/http_test_server.h"
#include "common/temp_dir.h"
#include "preview/tunnels.h"
#include "support/unique_fd.h"

namespace qv::preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::eventually;
using testing::is_reaped;

// $$ is the shell's own pid, and each start logs it first on the line. The waiting modes end in
// exec sleep, which keeps that pid, so the logged number is also the process a test later expects
// to be reaped. Without exec the sleep would be a child under another pid and could outlive the
// kill. Only self-exit stays in the shell, because it has to poll for the file that ends it.
constexpr const char* kFakeClient = R"(#!/bin/sh
echo "$$ $*" >> "$FAKE_TUNNEL_LOG"
case "$FAKE_TUNNEL_MODE" in
  box)
    echo "INF Requesting new quick Tunnel on trycloudflare.com..." >&2
    echo "INF +--------------------------------------------+" >&2
    echo "INF |  https://t$$.trycloudflare.com  |" >&2
    exec sleep 600 ;;
  stdout)
    echo "https://out$$.trycloudflare.com"
    exec sleep 600 ;;
  api-error)
    echo 'ERR failed to request quick Tunnel: Post "https://api.trycloudflare.com/tunnel": EOF' >&2
    exit 1 ;;
  silent)
    exec sleep 600 ;;
  self-exit)
    echo "INF |  https://t$$.trycloudflare.com  |" >&2
    while [ ! -e "$FAKE_TUNNEL_EXIT" ]; do sleep 0.05; done
    exit 0 ;;
esac
)";

// A port that listens on 127.0.0.1 for as long as the object lives.
class Listener {
 public:
  Listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The zeroed address leaves sin_port at 0, which asks the kernel for a free port, so tests
    // running side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(m_fd.get(), 16);
    // After the bind only the kernel knows the chosen port; getsockname writes it back into
    // address, in network byte order.
    socklen_t length = sizeof address;
    ::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  std::uint16_t port() const { return m_port; }

 private:
  UniqueFd m_fd;
  std::uint16_t m_port = 0;
};

// Every test gets a fresh fixture, so the home folder, the start log and the tunnel state begin
// empty. The usual path is scanned, then start, then a look at the log through started_pids and at
// the map through registered. The FAKE_TUNNEL variables belong to the whole process, which is why
// SetUp sets them again each time.
class Tunnels : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path client = m_home / ".quorvantel/bin/cloudflared";
    m_home.write(".quorvantel/bin/cloudflared", kFakeClient);
    // The script is run as a program, so it needs the execute bits that a plainly written file
    // lacks.
    fs::permissions(client, fs::perms(0755));
    ::setenv("FAKE_TUNNEL_LOG", (m_home / "starts.log").c_str(), 1);
    ::setenv("FAKE_TUNNEL_EXIT", (m_home / "exit-now").c_str(), 1);
    // A mode set by an earlier test in the same process would otherwise still be in force here.
    mode("box");
  }

  // The script reads the variable once, as it starts. Call this before the start it is meant for;
  // a client already running keeps its behaviour.
  static void mode(const char* name) { ::setenv("FAKE_TUNNEL_MODE", name, 1); }

  // Enters the port as if a desktop port scan had found it, since a start is refused for ports
  // outside that set. A failed ASSERT leaves only this helper, not the test that called it.
  void scanned(std::uint16_t port) {
    auto ports = m_state->scanned_ports.try_lock();
    ASSERT_TRUE(ports);
    (*ports)->insert(port);
  }

  // An awaitable does nothing until it is run, so start can wait for it while the concurrent tests
  // hand it to spawn_task.
  boost::asio::awaitable<Result<ordered_json>> start_task(std::uint16_t port,
                                                          bool approved = true) {
    return start_preview_tunnel(m_state, m_installer, m_runtime, port, approved);
  }

  // Refusals arrive as a value with success false; an error result is unexpected and fails the
  // test. The null JSON returned then avoids reading a value that is not there.
  ordered_json start(std::uint16_t port, bool approved = true) {
    auto answer = testing::run_task(m_runtime, start_task(port, approved));
    EXPECT_TRUE(answer) << (answer ? "" : answer.error());
    return answer ? answer.value() : ordered_json();
  }

  bool stop(std::uint16_t port) {
    return testing::run_task(m_runtime, stop_preview_tunnel(m_state, port));
  }

  // The pids of the clients started so far, from the fake's log.
  std::vector<int> started_pids() const {
    std::vector<int> pids;
    std::ifstream log(m_home / "starts.log");
    std::string line;
    // stoi stops at the first character that is no digit, so a line starting "4242 " gives 4242.
    // Lines are in start order, which lets tests take at(1) as the second client. Before any start
    // there is no log file and the list is empty.
    while (std::getline(log, line)) {
      pids.push_back(std::stoi(line));
    }
    return pids;
  }

  // A lock held elsewhere yields 99, a count no test expects. A direct check then fails, while a
  // check inside eventually just tries again.
  std::size_t registered() {
    auto tunnels = m_state->tunnels.try_lock();
    return tunnels ? (*tunnels)->size() : 99;
  }

  // Returns a shared owner, so a caller that keeps the result also keeps the client alive; null
  // means the port has no entry.
  std::shared_ptr<TunnelClient> client_of(std::uint16_t port) {
    auto tunnels = m_state->tunnels.try_lock();
    const auto entry = (*tunnels)->find(port);
    return entry == (*tunnels)->end() ? nullptr : entry->second.child;
  }

  // Must match the address that the box and self-exit modes print, where $$ is the pid.
  static std::string address_of(int pid) {
    return "https://t" + std::to_string(pid) + ".trycloudflare.com";
  }

  // Declared before m_installer, whose initialiser already reads the path.
  testing::TempDir m_home;
  Runtime m_runtime;
  std::shared_ptr<PreviewTunnelState> m_state = std::make_shared<PreviewTunnelState>();
  // The lambda holds its own copy of the path, so it does not depend on m_home still existing when
  // it is called.
  std::shared_ptr<TunnelClientInstaller> m_installer = std::make_shared<TunnelClientInstaller>(
      TunnelClientReleases{}, "linux-x86_64",
      [home = m_home.path()] { return std::optional<fs::path>(home); });
};

TEST_F(Tunnels, ChecksRefuseBeforeAnythingStarts) {
  const Listener listening;
  scanned(listening.port());
  // Both real ports are entered as scanned, so only the check for a live listener can tell this
  // one apart.
  const auto closed = static_cast<std::uint16_t>(testing::refused_port());
  scanned(closed);
  struct Case {
    std::uint16_t port;
    bool approved;
    const char* error;
  };
  // The order of the checks shows in the first case: port 0 is also unapproved, yet the port error
  // wins. Each later case passes the checks before it and fails the next one: approval, then the
  // scan, then the listener.
  const Case cases[] = {
      {0, false, "Port is required"},
      {listening.port(), false, "Preview tunnel requires explicit local Desktop approval"},
      {4321, true, "Preview tunnel port must be selected from the latest Desktop port scan"},
      {closed, true, "Preview tunnel port is no longer listening on localhost"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start(c.port, c.approved), (ordered_json{{"success", false}, {"error", c.error}}))
        << c.error;
  }
  EXPECT_TRUE(started_pids().empty());
}

TEST_F(Tunnels, AddressInABoxAndARepeatedStart) {
  const Listener listening;
  scanned(listening.port());
  const auto first = start(listening.port());
  ASSERT_EQ(started_pids().size(), 1U);
  const int pid = started_pids()[0];
  ASSERT_EQ(first["success"], true) << first.dump();
  const auto& tunnel = first["tunnel"];
  EXPECT_EQ(tunnel["port"], listening.port());
  EXPECT_EQ(tunnel["url"], address_of(pid));
  EXPECT_EQ(tunnel["status"], "active");
  EXPECT_EQ(tunnel["pid"], pid);
  EXPECT_TRUE(std::string(tunnel["startedAt"]).ends_with("+00:00"));
  // ordered_json keeps insertion order, so this pins the order of the keys as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : tunnel.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"port", "url", "status", "startedAt", "pid"}));

  // The whole answer is compared, including pid and startedAt, so a restarted client could not
  // pass as the first one.
  EXPECT_EQ(start(listening.port()), first) << "the running tunnel, no second client";
  EXPECT_EQ(started_pids().size(), 1U);
}

// The other modes write to standard error; here the address comes on standard output, so both
// streams have to be read. The "out" prefix sets it apart from the t addresses.
TEST_F(Tunnels, AddressOnStandardOutput) {
  mode("stdout");
  const Listener listening;
  scanned(listening.port());
  const auto answer = start(listening.port());
  EXPECT_EQ(answer["tunnel"]["url"],
            "https://out" + std::to_string(started_pids().at(0)) + ".trycloudflare.com");
}

// The error line holds an https address under trycloudflare.com too, that of the api host. Taking
// it for the tunnel would report success for a client that is about to exit with 1.
TEST_F(Tunnels, TheServicesOwnErrorAddressIsNoTunnel) {
  mode("api-error");
  const Listener listening;
  scanned(listening.port());
  EXPECT_EQ(start(listening.port()),
            (ordered_json{{"success", false},
                          {"error", "cloudflared exited before a tunnel URL was available"}}));
  EXPECT_EQ(registered(), 0U);
}

TEST_F(Tunnels, SilenceEndsTheStartAndKillsTheClient) {
  mode("silent");
  // Shortens the wait so that the test ends quickly. The expected message still says 30s, since
  // its text does not follow this setting.
  m_state->timings.address_wait = std::chrono::milliseconds(300);
  const Listener listening;
  scanned(listening.port());
  EXPECT_EQ(start(listening.port()),
            (ordered_json{{"success", false}, {"error", "Tunnel startup timeout (30s)"}}));
  ASSERT_EQ(started_pids().size(), 1U);
  // The silent client would sleep for 600 seconds, so being reaped this soon means the timeout
  // ended it.
  EXPECT_TRUE(eventually([&] { return is_reaped(started_pids()[0]); }));
  EXPECT_EQ(registered(), 0U);
}

TEST_F(Tunnels, StopAnswersWhetherThereWasATunnel) {
  const Listener listening;
  scanned(listening.port());
  EXPECT_FALSE(stop(listening.port()));
  start(listening.port());
  const int pid = started_pids().at(0);
  EXPECT_TRUE(stop(listening.port()));
  EXPECT_TRUE(eventually([&] { return is_reaped(pid); }));
  EXPECT_FALSE(stop(listening.port()));
  // Nothing is left to stop at this point; stopping all must cope with an empty map.
  testing::run_task(m_runtime, stop_all_preview_tunnels(m_state));
  EXPECT_EQ(registered(), 0U);
}

TEST_F(Tunnels, AClientThatEndsByItselfLeavesNoEntry) {
  mode("self-exit");
  const Listener listening;
  scanned(listening.port());
  start(listening.port());
  ASSERT_EQ(registered(), 1U);
  // Creating the file ends the client's polling loop, so it exits with 0 and no stop is involved.
  m_home.write("exit-now");
  EXPECT_TRUE(eventually([&] { return registered() == 0; }));
  EXPECT_FALSE(stop(listening.port()));
  // The mode is still self-exit: with the file left in place the second client would print its
  // address and exit at once.
  fs::remove(m_home / "exit-now");
  const auto again = start(listening.port());
  EXPECT_EQ(again["tunnel"]["pid"], started_pids().at(1));
}

// Both clients use the same port as their key. A watcher that removed the entry by port alone,
// when the old client ends, would drop the renewed tunnel.
TEST_F(Tunnels, AnOldWatcherLeavesTheNewTunnelAlone) {
  const Listener listening;
  scanned(listening.port());
  start(listening.port());
  // Held weakly, because a shared pointer here would keep the old client alive and the wait below
  // would never finish.
  const std::weak_ptr<TunnelClient> old_client = client_of(listening.port());
  EXPECT_TRUE(stop(listening.port()));
  const auto renewed = start(listening.port());
  // The old client's readers and watcher are done once nothing holds it any more.
  EXPECT_TRUE(eventually([&] { return old_client.expired(); }));
  EXPECT_EQ(registered(), 1U);
  EXPECT_EQ(client_of(listening.port())->pid(), renewed["tunnel"]["pid"]);
}

// Both starts may get as far as launching a client before either is registered, so the log can
// hold one pid or two. The loop accepts both outcomes: any pid other than the shared tunnel's must
// be gone.
TEST_F(Tunnels, TwoStartsForOnePortShareTheFirstTunnel) {
  const Listener listening;
  scanned(listening.port());
  auto one = testing::spawn_task(m_runtime, start_task(listening.port()));
  auto two = testing::spawn_task(m_runtime, start_task(listening.port()));
  const auto first = one.get()->value();
  const auto second = two.get()->value();
  EXPECT_EQ(first, second);
  EXPECT_EQ(registered(), 1U);
  for (const int pid : started_pids()) {
    if (pid != first["tunnel"]["pid"]) {
      EXPECT_TRUE(eventually([&] { return is_reaped(pid); })) << "the later client is stopped";
    }
  }
}

TEST_F(Tunnels, QuittingStopsTunnelsAndStartingClients) {
  const Listener running;
  const Listener starting;
  scanned(running.port());
  scanned(starting.port());
  start(running.port());
  // The first client has already read box and keeps running. The second stays silent, so its start
  // is still waiting for an address when the quit comes.
  mode("silent");
  auto pending = testing::spawn_task(m_runtime, start_task(starting.port()));
  // Waits for the second log line, so that the quit meets a client that has really started.
  ASSERT_TRUE(eventually([&] { return started_pids().size() == 2; }));
  testing::run_task(m_runtime, stop_tunnels_on_quit(m_state));
  for (const int pid : started_pids()) {
    EXPECT_TRUE(eventually([&] { return is_reaped(pid); })) << pid;
  }
  // The pending start ends with the exit error, not the timeout, so quitting cuts its wait short.
  EXPECT_EQ(pending.get()->value(),
            (ordered_json{{"success", false},
                          {"error", "cloudflared exited before a tunnel URL was available"}}));
  EXPECT_EQ(registered(), 0U);
}

}  // namespace
}  // namespace qv::preview
