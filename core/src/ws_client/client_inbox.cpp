#include "ws_client/client_inbox.h"

namespace qv::ws {

boost::asio::awaitable<ClientInbox::Item> ClientInbox::next() {
  if (stop_requested()) {
    co_return StopRequest{};
  }
  auto item = co_await m_items.receive();
  if (!item || stop_requested()) {
    co_return StopRequest{};
  }
  co_return std::move(*item);
}

void ClientInbox::request_stop() {
  m_stop = true;
  // Wakes a task that is waiting; a task that has ended refuses it, which is fine.
  (void)m_items.send(StopRequest{});
}

StopSender::~StopSender() {
  if (m_inbox) {
    m_inbox->request_stop();
  }
}

}  // namespace qv::ws
