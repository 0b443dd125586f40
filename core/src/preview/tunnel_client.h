#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/watched_process.h"
#include "support/async_latch.h"
#include "support/result.h"

namespace qv::preview {

/// One running tunnel client process. Its exit watcher (watch_tunnel_exit) is the only one
/// that waits for the process; stopping signals it and waits for the watcher to see the end.
class TunnelClient {
 public:
  /// Starts `program tunnel --url http://127.0.0.1:<port> --no-autoupdate` with both output
  /// streams piped and the program's own standard input.
  static Result<std::shared_ptr<TunnelClient>, std::error_code> start(
      const boost::asio::any_io_executor& executor, const std::filesystem::path& program,
      std::uint16_t port);

  explicit TunnelClient(std::unique_ptr<Process> process) : m_watched(std::move(process)) {}

  WatchedProcess& watched() { return m_watched; }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(m_watched.pid()); }

  /// Kills the client unless it has been reaped, then waits up to limit for its end; never
  /// fails.
  boost::asio::awaitable<void> stop(std::chrono::steady_clock::duration limit);

  /// Opened by the start once it has registered the tunnel or given up on it: only then may the
  /// watcher clear the tunnel's entry, so that an entry is never made for a client already
  /// cleared away.
  AsyncLatch& start_settled() { return m_start_settled; }

 private:
  WatchedProcess m_watched;
  AsyncLatch m_start_settled;
};

/// Every client started and not yet seen to end, registered or still starting: what quitting
/// the app stops.
class LiveTunnelClients {
 public:
  void add(const std::shared_ptr<TunnelClient>& client);
  void remove(const TunnelClient* client);
  std::vector<std::shared_ptr<TunnelClient>> all() const;

 private:
  mutable std::mutex m_mutex;
  std::map<const TunnelClient*, std::weak_ptr<TunnelClient>> m_clients;
};

}  // namespace qv::preview
