#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstddef>

#include "support/result.h"
#include "support/unbounded_channel.h"
#include "ws_client/ws_link.h"

namespace qv::ws {

/// How far a client's reader may run ahead of the task that relays its messages: a few
/// messages, and never more than one message's limit in bytes. Both sides run on the task's
/// strand.
class ReadWindow {
 public:
  static constexpr std::size_t kMaxQueuedMessages = 64;

  /// The reader queued a message; waits while the window is full. False once closed.
  boost::asio::awaitable<bool> queued(std::size_t bytes) {
    ++m_messages;
    m_bytes += bytes;
    while (m_messages >= kMaxQueuedMessages || m_bytes >= kMaxMessageBytes) {
      m_reader_waiting = true;
      const auto freed = co_await m_freed.receive();
      m_reader_waiting = false;
      if (!freed) {
        co_return false;
      }
    }
    co_return true;
  }

  /// The task took a queued message.
  void taken(std::size_t bytes) {
    --m_messages;
    m_bytes -= bytes;
    if (m_reader_waiting) {
      (void)m_freed.send(Ok{});
    }
  }

  void close() { m_freed.close(); }

 private:
  UnboundedChannel<Ok> m_freed;
  std::size_t m_messages = 0;
  std::size_t m_bytes = 0;
  bool m_reader_waiting = false;
};

}  // namespace qv::ws
