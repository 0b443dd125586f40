#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "preview/tunnel_client.h"
#include "support/async_rw_lock.h"

namespace qv::preview {

/// How long a start and a stop wait for the tunnel client. Tests shorten them.
struct TunnelTimings {
  /// From the client's start until it prints its public address.
  std::chrono::steady_clock::duration address_wait = std::chrono::seconds(30);
  /// From a stop's kill until the client has ended.
  std::chrono::steady_clock::duration stop_wait = std::chrono::seconds(2);
};

/// One running tunnel: its public address has been read and its client has not been seen to
/// end.
struct PreviewTunnel {
  std::uint16_t port = 0;
  std::string url;
  std::string status = "active";
  /// When the address was read, RFC 3339 in UTC.
  std::string started_at;
  std::optional<std::uint32_t> pid;
  std::shared_ptr<TunnelClient> child;
};

/// The tunnel as the page sees it: {port, url, status, startedAt, pid?}.
nlohmann::ordered_json tunnel_info(const PreviewTunnel& tunnel);

}  // namespace qv::preview

namespace qv {

/// Running preview tunnels by port and the ports of the last scan (previews family). Each
/// member has its own lock, and no one holds both at once.
struct PreviewTunnelState {
  AsyncMutex<std::unordered_map<std::uint16_t, preview::PreviewTunnel>> tunnels;
  /// The ports the latest completed scan reported: the only ports a tunnel may be started for.
  AsyncMutex<std::set<std::uint16_t>> scanned_ports;
  preview::LiveTunnelClients live_clients;
  preview::TunnelTimings timings;
};

}  // namespace qv
