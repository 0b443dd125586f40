#include "ws_client/ws_client_handle.h"

#include <boost/asio/co_spawn.hpp>
#include <exception>
#include <utility>

#include "support/logging.h"
#include "ws_client/io_thread.h"
#include "ws_client/ws_client_task.h"

namespace qv::ws {
namespace {

// An escaped exception is a fault of the client itself; its text names no frame or token.
void log_task_failure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    log::error("quorvantel_desktop::ws_client", "ws client task failed", {{"error", e.what()}});
  } catch (...) {
    log::error("quorvantel_desktop::ws_client", "ws client task failed");
  }
}

}  // namespace

WsClientHandle start_ws_client(WsConnectOpts opts, LinkTimeouts timeouts, ChannelSink events) {
  auto inbox = std::make_shared<ClientInbox>();
  WsClientHandle handle{
      events,
      std::make_shared<AsyncMutex<std::optional<OutgoingSender>>>(OutgoingSender(inbox)),
      std::make_shared<AsyncMutex<std::optional<StopSender>>>(StopSender(inbox)),
  };
  // The task and its reader share the link, so both run on the one I/O thread.
  boost::asio::co_spawn(gateway_io_executor(),
                        run_ws_client(std::move(opts), timeouts, std::move(events), inbox),
                        [](const std::exception_ptr& failure) {
                          if (failure) {
                            log_task_failure(failure);
                          }
                        });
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
