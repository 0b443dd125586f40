#include "ws_client/client_inbox.h"

#include <exception>

namespace qv::ws {

boost::asio::awaitable<ClientInbox::Item> ClientInbox::next() {
  if (stop_requested()) {
    co_return StopRequest{};
  }
  auto item = co_await m_items.receive();
  if (const auto* text = item ? std::get_if<OutgoingText>(&*item) : nullptr) {
    uncount(text->text.size());
  }
  if (!item || stop_requested()) {
    co_return StopRequest{};
  }
  co_return std::move(*item);
}

Queued ClientInbox::push_text(std::string text) {
  if (m_items.is_closed()) {
    return Queued::Closed;  // whatever the queue held when the task ended no longer counts
  }
  const std::size_t size = text.size();
  {
    const std::lock_guard lock(m_queued_mutex);
    if (m_queued_texts >= kMaxQueuedTexts || m_queued_bytes >= kMaxQueuedBytes) {
      return Queued::Full;
    }
    ++m_queued_texts;
    m_queued_bytes += size;
  }
  if (!m_items.send(OutgoingText{std::move(text)})) {
    uncount(size);
    return Queued::Closed;
  }
  return Queued::Yes;
}

void ClientInbox::uncount(std::size_t text_bytes) {
  const std::lock_guard lock(m_queued_mutex);
  --m_queued_texts;
  m_queued_bytes -= text_bytes;
}

void ClientInbox::request_stop() noexcept {
  m_stop = true;
  try {
    // Wakes a task that is waiting; a task that has ended refuses it, which is fine.
    (void)m_items.send(StopRequest{});
  } catch (...) {
    std::terminate();
  }
}

StopSender::~StopSender() {
  if (m_inbox) {
    m_inbox->request_stop();
  }
}

}  // namespace qv::ws
