#pragma once

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>

#include "support/async_rw_lock.h"
#include "support/channel_sink.h"
#include "ws_client/client_inbox.h"
#include "ws_client/ws_connect_opts.h"

namespace qv::ws {

/// One started client as the commands see it. Copies share the same two slots; the task ends
/// its queues' use when the stop sender is taken out (or dropped with the last copy).
struct WsClientHandle {
  /// The page channel the client relays into; it only travels with the handle.
  ChannelSink events;
  std::shared_ptr<AsyncMutex<std::optional<OutgoingSender>>> outgoing;
  std::shared_ptr<AsyncMutex<std::optional<StopSender>>> shutdown;
};

/// Starts a detached client task on the gateway I/O thread; answers at once.
WsClientHandle start_ws_client(WsConnectOpts opts, LinkTimeouts timeouts, ChannelSink events);

/// Asks the client to stop and takes its outgoing sender away. Does not wait for the task,
/// sends nothing on the network, and is harmless on a client that has ended.
boost::asio::awaitable<void> stop_ws_client(const WsClientHandle& handle);

}  // namespace qv::ws
