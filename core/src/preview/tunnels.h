#pragma once

// Public preview tunnels: the tunnel client run in quick-tunnel mode against a local port the
// latest scan reported, its address read from its output, one tunnel per port.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "preview/tunnel_client_install.h"
#include "preview/tunnel_state.h"
#include "support/result.h"
#include "support/runtime.h"

namespace qv::preview {

/// The start: answers {success, tunnel?, error?} (a refusal is an answer), or rejects with an
/// install or start failure. Only the user's own click sets approved. The client's readers and
/// its exit watcher are tasks of runtime.
boost::asio::awaitable<Result<nlohmann::ordered_json>> start_preview_tunnel(
    std::shared_ptr<PreviewTunnelState> state, std::shared_ptr<TunnelClientInstaller> installer,
    Runtime& runtime, std::uint16_t port, bool approved);

/// Stops the port's tunnel; false when there was none.
boost::asio::awaitable<bool> stop_preview_tunnel(std::shared_ptr<PreviewTunnelState> state,
                                                 std::uint16_t port);

/// Stops every registered tunnel.
boost::asio::awaitable<void> stop_all_preview_tunnels(std::shared_ptr<PreviewTunnelState> state);

/// When the app quits: every tunnel and every client still starting is stopped, so that no
/// public address stays open unseen.
boost::asio::awaitable<void> stop_tunnels_on_quit(std::shared_ptr<PreviewTunnelState> state);

}  // namespace qv::preview
