/*
 * Launches the tunnel client process, kills it on request and keeps a mutex-guarded registry of
 * clients. The registry holds weak references, so being listed does not keep a client alive.
 */
#include "preview/tunnel_client.h"

#include <csignal>
#include <string>

namespace qv::preview {

Result<std::shared_ptr<TunnelClient>, std::error_code> TunnelClient::start(
    const boost::asio::any_io_executor& executor, const std::filesystem::path& program,
    std::uint16_t port) {
  ProcessOptions options;
  options.program = program.string();
  options.args = {"tunnel", "--url", "http://127.0.0.1:" + std::to_string(port), "--no-autoupdate"};
  options.environment = inherited_environment();
  options.stdin_mode = StdioMode::Inherit;
  auto spawned = Process::spawn(executor, options);
  if (!spawned) {
    return Err(spawned.error());
  }
  return std::make_shared<TunnelClient>(std::move(spawned).value());
}

// The kill result is dropped because the process may already have ended; the wait then covers
// either case, up to limit.
boost::asio::awaitable<void> TunnelClient::stop(std::chrono::steady_clock::duration limit) {
  (void)m_watched.process().kill(SIGKILL);
  (void)co_await m_watched.wait_ended(limit);
}

void LiveTunnelClients::add(const std::shared_ptr<TunnelClient>& client) {
  const std::lock_guard lock(m_mutex);
  m_clients.emplace(client.get(), client);
}

void LiveTunnelClients::remove(const TunnelClient* client) {
  const std::lock_guard lock(m_mutex);
  m_clients.erase(client);
}

// Returns owning pointers gathered under the mutex, so a caller can await each stop without
// holding it. Entries whose client is already destroyed are skipped.
std::vector<std::shared_ptr<TunnelClient>> LiveTunnelClients::all() const {
  const std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<TunnelClient>> clients;
  for (const auto& [key, client] : m_clients) {
    if (auto live = client.lock()) {
      clients.push_back(std::move(live));
    }
  }
  return clients;
}

}  // namespace qv::preview
