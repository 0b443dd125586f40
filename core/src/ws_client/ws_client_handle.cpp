#include "ws_client/ws_client_handle.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

#include "ws_client/ws_client_task.h"

namespace qv::ws {

WsClientHandle start_ws_client(Runtime& runtime, WsConnectOpts opts, ChannelSink events) {
  auto inbox = std::make_shared<ClientInbox>();
  WsClientHandle handle{
      events,
      std::make_shared<AsyncMutex<std::optional<OutgoingSender>>>(OutgoingSender(inbox)),
      std::make_shared<AsyncMutex<std::optional<StopSender>>>(StopSender(inbox)),
  };
  // The task and its reader share the link, so both run on one strand.
  auto strand = boost::asio::make_strand(runtime.executor());
  runtime.spawn(
      boost::asio::co_spawn(strand, run_ws_client(std::move(opts), std::move(events), inbox),
                            boost::asio::use_awaitable),
      "ws client");
  return handle;
}

boost::asio::awaitable<void> stop_ws_client(const WsClientHandle& handle) {
  std::optional<StopSender> stop;
  {
    auto slot = co_await handle.shutdown->lock();
    stop = std::exchange(*slot, std::nullopt);
  }
  stop.reset();  // dropping the sender is the stop request
  std::optional<OutgoingSender> outgoing;
  {
    auto slot = co_await handle.outgoing->lock();
    outgoing = std::exchange(*slot, std::nullopt);
  }
}

}  // namespace qv::ws
