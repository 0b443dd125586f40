// The scan against real local servers (node on candidate ports) and the real lsof. A candidate
// port that something else on this machine holds skips the test.

#include "preview/port_scan.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/async_run.h"
#include "common/http_test_server.h"
#include "common/temp_dir.h"
#include "dev_servers.h"
#include "platform/local_port.h"
#include "platform/process.h"
#include "support/unique_fd.h"

namespace qv::preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Each test gets a fresh runtime and a fresh state. The state is shared with the scan, which
// records there the ports it reported, and scanned() reads them back.
class PortScan : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from this helper only, not from the test that called it. Each test must
  // therefore ask IsSkipped() and return before it starts servers.
  void require_free(const std::vector<std::uint16_t>& ports) {
    for (const auto port : ports) {
      if (!platform::is_local_port_free(port)) {
        GTEST_SKIP() << "port " << port << " is held by something else on this machine";
      }
    }
  }

  ordered_json scan() {
    return testing::run_task(m_runtime, scan_preview_ports(m_state, m_runtime.blocking_executor()));
  }

  std::set<std::uint16_t> scanned() {
    auto ports = m_state->scanned_ports.try_lock();
    // 99 stands for "the lock was held". No test here serves that port, so a check that expects a
    // served port fails instead of waiting.
    return ports ? **ports : std::set<std::uint16_t>{99};
  }

  // The reported entry of a port, or null.
  static ordered_json entry(const ordered_json& result, std::uint16_t port) {
    for (const auto& found : result["ports"]) {
      if (found["port"] == port) {
        return found;
      }
    }
    // Becomes a JSON null, so a missing port can be compared with nullptr.
    return nullptr;
  }

  Runtime m_runtime;
  std::shared_ptr<PreviewTunnelState> m_state = std::make_shared<PreviewTunnelState>();
};

TEST_F(PortScan, ServersAreNamedByFrameworkTitleOrProcess) {
  require_free({3000, 4173, 4200, 5173, 8080, 9000});
  if (IsSkipped()) {
    return;
  }
  testing::DevServers servers(m_runtime, {"3000=next", "4173=plain", "4200=empty", "5173=vite",
                                          "8080=unavailable", "9000=redirect-out"});
  ASSERT_TRUE(servers.ready());
  const auto result = scan();

  // The framework wins over the title for the name, while the title is still reported on its own.
  // ordered_json compares keys in sequence, so the order of the fields is checked as well.
  EXPECT_EQ(entry(result, 3000), (ordered_json{{"port", 3000},
                                               {"name", "Next.js"},
                                               {"status", "running"},
                                               {"framework", "Next.js"},
                                               {"title", "Shop"}}));
  EXPECT_EQ(entry(result, 5173), (ordered_json{{"port", 5173},
                                               {"name", "Vite"},
                                               {"status", "running"},
                                               {"framework", "Vite"},
                                               {"title", "My App"}}));
  // A 503, an empty page and a redirect away from this machine leave only lsof's "node".
  for (const std::uint16_t port : {4200, 8080, 9000, 4173}) {
    // The plain page on 4173 has text but neither a marker nor a title, so it is named by its
    // process too. The framework and title keys must be absent, not null.
    EXPECT_EQ(entry(result, port),
              (ordered_json{{"port", port}, {"name", "Node.js server"}, {"status", "running"}}))
        << port;
  }
  // Candidate order, not numeric order: 4200 before 4173.
  std::vector<int> order;
  for (const auto& found : result["ports"]) {
    order.push_back(found["port"]);
  }
  // Gives a position in the reported order. A port that is not there gives the end, so the left
  // side of each comparison below must really be present.
  const auto at = [&](int port) { return std::find(order.begin(), order.end(), port); };
  EXPECT_LT(at(4200), at(4173));
  EXPECT_LT(at(3000), at(5173));
  EXPECT_TRUE(scanned().contains(3000));
  EXPECT_TRUE(scanned().contains(9000));
}

TEST_F(PortScan, WithoutLsofOnlyPagesWithTextAreReported) {
  require_free({3001, 3002, 3003});
  if (IsSkipped()) {
    return;
  }
  testing::DevServers servers(m_runtime, {"3001=unavailable", "3002=empty", "3003=plain"});
  ASSERT_TRUE(servers.ready());
  // The servers must be up before PATH changes, because node itself is found through PATH. With
  // PATH pointing at an empty folder the scan cannot find lsof.
  const testing::TempDir empty_path;
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string kept_path = std::getenv("PATH");
  ::setenv("PATH", empty_path.path().c_str(), 1);
  const auto result = scan();
  ::setenv("PATH", kept_path.c_str(), 1);

  EXPECT_EQ(entry(result, 3001), nullptr);
  EXPECT_EQ(entry(result, 3002), nullptr);
  // With no framework, title or process to go by, the number itself makes the name.
  EXPECT_EQ(entry(result, 3003),
            (ordered_json{{"port", 3003}, {"name", "Port 3003"}, {"status", "running"}}));
  // A port left out of the report is also left out of the recorded set, even though something
  // listens on it.
  EXPECT_FALSE(scanned().contains(3001));
  EXPECT_TRUE(scanned().contains(3003));
}

TEST_F(PortScan, ALaterScanReplacesTheScannedPorts) {
  require_free({5500});
  if (IsSkipped()) {
    return;
  }
  {
    // The inner scope ends the server before the second scan, which must then drop 5500 from both
    // the report and the recorded set.
    testing::DevServers servers(m_runtime, {"5500=plain"});
    ASSERT_TRUE(servers.ready());
    scan();
    EXPECT_TRUE(scanned().contains(5500));
  }
  const auto result = scan();
  EXPECT_EQ(entry(result, 5500), nullptr);
  EXPECT_FALSE(scanned().contains(5500));
  EXPECT_EQ(result["hostname"].is_string(), true);
  const std::string address = result["localIp"];
  // Three dots are the shape of a dotted IPv4 address. The value itself depends on the machine.
  EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
  EXPECT_TRUE(std::string(result["timestamp"]).ends_with("+00:00"));
}

TEST(LocalPortProbe, OpenAndClosedPorts) {
  Runtime runtime;
  const UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port stays 0, so the system picks a free one at bind. getsockname then reads back which
  // one it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener.get(), 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  const std::uint16_t open_port = ntohs(address.sin_port);
  // Nothing accepts here. A listening socket is enough, since the system completes the connection
  // from the backlog.
  EXPECT_TRUE(testing::run_task(runtime, probe_local_port(open_port)));
  EXPECT_FALSE(testing::run_task(
      runtime, probe_local_port(static_cast<std::uint16_t>(testing::refused_port()))));
}

}  // namespace
}  // namespace qv::preview
