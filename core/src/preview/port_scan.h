#pragma once

// The scan for local development servers: a fixed list of well-known ports on 127.0.0.1, the
// listening process from lsof, the root page's title and framework.

#include <array>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "preview/tunnel_state.h"

namespace qv::preview {

/// The ports tried, in this order (4200 before 4173, 1234 last).
inline constexpr std::array<std::uint16_t, 18> kScanCandidatePorts = {
    3000, 3001, 3002, 3003, 4000, 4200, 4173, 5000, 5173,
    5174, 5500, 8000, 8080, 8081, 8888, 9000, 9090, 1234};

/// How long a port may take to accept a connection before it counts as closed.
inline constexpr std::chrono::milliseconds kProbeTimeout{500};

/// True when a TCP connection to 127.0.0.1:port is established within the probe time-out; the
/// connection is closed at once, nothing is sent.
boost::asio::awaitable<bool> probe_local_port(std::uint16_t port);

/// The lower-cased name of the process listening on the port, as lsof names it.
boost::asio::awaitable<std::optional<std::string>> find_listening_process(
    std::uint16_t port, boost::asio::any_io_executor blocking);

/// One reported server.
struct PreviewDetectedPort {
  std::uint16_t port = 0;
  std::string name;
  std::optional<std::string> framework;
  std::optional<std::string> title;
};

/// What the scan learns of one open port, or nothing when there is nothing to report.
boost::asio::awaitable<std::optional<PreviewDetectedPort>> inspect_port(
    std::uint16_t port, boost::asio::any_io_executor blocking);

/// The whole scan: answers {ports, localIp, hostname, timestamp} and makes the reported ports
/// the latest scan.
boost::asio::awaitable<nlohmann::ordered_json> scan_preview_ports(
    std::shared_ptr<PreviewTunnelState> state, boost::asio::any_io_executor blocking);

}  // namespace qv::preview
