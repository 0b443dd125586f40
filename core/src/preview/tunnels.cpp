/*
 * Runs the life of a tunnel, from the checks before a start to the stop on quit. A start launches
 * the client, then spawns two output readers and an exit watcher; the readers pass an address
 * through a channel to the waiting start, which registers the tunnel by port. The watcher removes
 * the entry when the client ends, but waits for the start to settle first. The tunnel map's lock
 * is not held while a client is starting, so registration has to check the port again.
 */
#include "preview/tunnels.h"

#include <atomic>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <string>
#include <utility>

#include "preview/port_scan.h"
#include "preview/tunnel_url.h"
#include "support/line_cutter.h"
#include "support/os_error.h"
#include "support/rfc3339.h"
#include "support/unbounded_channel.h"
#include "support/utf8_text.h"

namespace qv::preview {
namespace {

namespace asio = boost::asio;

// The client's lines are short; a longer one ends the search like a line that is not text.
constexpr std::size_t kMaxOutputLine = std::size_t{64} * 1024;
constexpr std::size_t kOutputReadSize = std::size_t{8} * 1024;

// The addresses the client's two output readers find; closed when both have ended.
struct AddressChannel {
  UnboundedChannel<std::string> addresses;
  // Must equal the number of readers spawned on the channel: with fewer readers it would never
  // close, and a client that exits early would be noticed only at the time limit.
  std::atomic<int> open_readers = 2;
};

nlohmann::ordered_json refusal(std::string text) {
  return nlohmann::ordered_json{{"success", false}, {"error", std::move(text)}};
}

nlohmann::ordered_json success(const PreviewTunnel& tunnel) {
  return nlohmann::ordered_json{{"success", true}, {"tunnel", tunnel_info(tunnel)}};
}

// Reads one output stream to its end, so the client never writes into a closed pipe; until
// it has found an address it searches each line for one.
asio::awaitable<void> read_tunnel_output(std::shared_ptr<TunnelClient> client, bool standard_error,
                                         std::shared_ptr<AddressChannel> channel) {
  auto& pipe = standard_error ? client->watched().process().stderr_pipe()
                              : client->watched().process().stdout_pipe();
  LineCutter cutter(kMaxOutputLine);
  bool searching = true;
  const auto search = [&](const std::vector<CutLine>& lines) {
    for (const auto& line : lines) {
      if (!searching) {
        return;
      }
      if (line.cut || !is_valid_utf8(line.text)) {
        // Ends only the search. The lambda keeps being called for later pieces and returns at
        // once, so the pipe is still drained.
        searching = false;
      } else if (auto address = find_tunnel_url(line.text)) {
        (void)channel->addresses.send(std::move(*address));
        searching = false;
      }
    }
  };
  (void)co_await read_pieces(
      pipe, [&](std::string_view piece) { search(cutter.feed(piece)); }, kOutputReadSize);
  // Searches what the cutter still holds when the stream ends, such as a last line without a
  // newline.
  search(cutter.finish());
  // fetch_sub returns the count before the subtraction: the first reader to end sees 2 and leaves
  // the channel open, the second sees 1 and closes it.
  if (channel->open_readers.fetch_sub(1) == 1) {
    channel->addresses.close();
  }
}

// Waits for the client to end; then, once its start has settled, clears its entry unless a
// newer tunnel holds the port.
asio::awaitable<void> watch_tunnel_exit(std::shared_ptr<TunnelClient> client,
                                        std::shared_ptr<PreviewTunnelState> state,
                                        std::uint16_t port) {
  (void)co_await client->watched().watch();
  state->live_clients.remove(client.get());
  co_await client->start_settled().wait();
  auto tunnels = co_await state->tunnels.lock();
  // Comparing the client as well as the port matters because a stop may have erased this client's
  // entry and a later start may have put another client there.
  if (const auto entry = tunnels->find(port);
      entry != tunnels->end() && entry->second.child == client) {
    tunnels->erase(entry);
  }
}

// The first address either reader finds, or why none came.
asio::awaitable<Result<std::string>> first_address(AddressChannel& channel,
                                                   std::chrono::steady_clock::duration limit) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  // Whichever operation completes first cancels the other; index 0 is the channel's answer and
  // index 1 the timer.
  auto first = co_await (channel.addresses.receive() || timer.async_wait(asio::use_awaitable));
  if (first.index() == 1) {
    co_return err("Tunnel startup timeout (30s)");
  }
  auto address = std::get<0>(std::move(first));
  // The channel gives no value once it is closed with nothing queued, which means both output
  // streams ended without an address.
  if (!address) {
    co_return err("cloudflared exited before a tunnel URL was available");
  }
  co_return std::move(*address);
}

// The checks before anything is started; the refusal text, if any.
asio::awaitable<std::optional<std::string>> refuse_start(PreviewTunnelState& state,
                                                         std::uint16_t port, bool approved) {
  if (port == 0) {
    co_return "Port is required";
  }
  if (!approved) {
    co_return "Preview tunnel requires explicit local Desktop approval";
  }
  // The result is copied out so that the lock is released before the probe, which can take up to
  // kProbeTimeout.
  bool scanned = false;
  {
    auto ports = co_await state.scanned_ports.lock();
    scanned = ports->contains(port);
  }
  if (!scanned) {
    co_return "Preview tunnel port must be selected from the latest Desktop port scan";
  }
  if (!co_await probe_local_port(port)) {
    co_return "Preview tunnel port is no longer listening on localhost";
  }
  co_return std::nullopt;
}

// Answers with a copy, which stays usable after the lock is released; the copy shares ownership of
// the client.
asio::awaitable<std::optional<PreviewTunnel>> registered_tunnel(PreviewTunnelState& state,
                                                                std::uint16_t port) {
  auto tunnels = co_await state.tunnels.lock();
  const auto entry = tunnels->find(port);
  if (entry == tunnels->end() || entry->second.status != "active") {
    co_return std::nullopt;
  }
  co_return entry->second;
}

// Registers the tunnel unless another start for the port got there first; answers the tunnel
// that holds the port.
asio::awaitable<PreviewTunnel> register_tunnel(PreviewTunnelState& state, PreviewTunnel tunnel) {
  std::optional<PreviewTunnel> earlier;
  {
    auto tunnels = co_await state.tunnels.lock();
    // Passing tunnel as an lvalue copies it into the map, so tunnel.child is still valid below.
    // When the port is taken, the existing entry is left untouched.
    const auto [entry, inserted] = tunnels->try_emplace(tunnel.port, tunnel);
    if (!inserted) {
      earlier = entry->second;
    }
  }
  // Opened whether or not the insert succeeded, and only after it. If this client lost the port,
  // its watcher finds another client in the entry and leaves it alone.
  tunnel.child->start_settled().open();
  if (earlier) {
    // Two starts for one port can both get this far; the later one kills its own client and
    // answers with the earlier tunnel.
    co_await tunnel.child->stop(state.timings.stop_wait);
    co_return std::move(*earlier);
  }
  co_return tunnel;
}

}  // namespace

nlohmann::ordered_json tunnel_info(const PreviewTunnel& tunnel) {
  nlohmann::ordered_json info{{"port", tunnel.port},
                              {"url", tunnel.url},
                              {"status", tunnel.status},
                              {"startedAt", tunnel.started_at}};
  if (tunnel.pid) {
    info["pid"] = *tunnel.pid;
  }
  return info;
}

asio::awaitable<Result<nlohmann::ordered_json>> start_preview_tunnel(
    std::shared_ptr<PreviewTunnelState> state, std::shared_ptr<TunnelClientInstaller> installer,
    Runtime& runtime, std::uint16_t port, bool approved) {
  if (auto refused = co_await refuse_start(*state, port, approved)) {
    co_return refusal(std::move(*refused));
  }
  // A port that already has an active tunnel gets that tunnel back, with no install and no second
  // client.
  if (auto running = co_await registered_tunnel(*state, port)) {
    co_return success(*running);
  }
  auto program = co_await installer->ensure(runtime.blocking_executor());
  if (!program) {
    co_return Err{std::move(program).error()};
  }
  auto started = TunnelClient::start(runtime.executor(), program.value(), port);
  if (!started) {
    co_return err(os_error_text(started.error()));
  }
  const auto client = std::move(started).value();
  // Added before the watcher is spawned, so the watcher's removal cannot run first and leave a
  // stale entry behind.
  state->live_clients.add(client);
  auto channel = std::make_shared<AddressChannel>();
  runtime.spawn(read_tunnel_output(client, false, channel), "tunnel client output reader");
  runtime.spawn(read_tunnel_output(client, true, channel), "tunnel client output reader");
  // Spawned before any path that stops the client, because a stop waits for this watcher to see
  // the process end. The task holds its own reference to the client, which therefore outlives this
  // call.
  runtime.spawn(watch_tunnel_exit(client, state, port), "tunnel client exit watcher");
  auto address = co_await first_address(*channel, state->timings.address_wait);
  if (!address) {
    co_await client->stop(state->timings.stop_wait);
    // Nothing was registered, yet the latch must still open, or the watcher would wait on it
    // forever and keep the client and the state alive.
    client->start_settled().open();
    co_return refusal(std::move(address).error());
  }
  PreviewTunnel tunnel;
  tunnel.port = port;
  tunnel.url = std::move(address).value();
  tunnel.started_at = rfc3339_utc(std::chrono::system_clock::now());
  tunnel.pid = client->pid();
  tunnel.child = client;
  co_return success(co_await register_tunnel(*state, std::move(tunnel)));
}

asio::awaitable<bool> stop_preview_tunnel(std::shared_ptr<PreviewTunnelState> state,
                                          std::uint16_t port) {
  auto tunnels = co_await state->tunnels.lock();
  const auto entry = tunnels->find(port);
  if (entry == tunnels->end()) {
    co_return false;
  }
  // Takes a reference before the erase, which destroys the entry's own one, so the client is still
  // there to be stopped.
  const auto client = entry->second.child;
  tunnels->erase(entry);
  // Held through the stop, so a start for the port waits until the old client is gone.
  co_await client->stop(state->timings.stop_wait);
  co_return true;
}

asio::awaitable<void> stop_all_preview_tunnels(std::shared_ptr<PreviewTunnelState> state) {
  std::unordered_map<std::uint16_t, PreviewTunnel> taken;
  {
    auto tunnels = co_await state->tunnels.lock();
    // Emptying the map in one step lets the lock go before the waits below. Watchers of these
    // clients then find no entry to clear.
    taken.swap(*tunnels);
  }
  // Stops run one after another, so the limits add up: three clients that each use a full 2-second
  // wait take 6 seconds.
  for (auto& [port, tunnel] : taken) {
    co_await tunnel.child->stop(state->timings.stop_wait);
  }
}

asio::awaitable<void> stop_tunnels_on_quit(std::shared_ptr<PreviewTunnelState> state) {
  co_await stop_all_preview_tunnels(state);
  // The second pass catches clients that have no map entry because their start is still waiting
  // for an address. The list is taken once, after the registered tunnels have been stopped.
  for (const auto& client : state->live_clients.all()) {
    co_await client->stop(state->timings.stop_wait);
  }
}

}  // namespace qv::preview
