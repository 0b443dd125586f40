#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "support/unbounded_channel.h"
#include "ws_client/ws_link.h"

namespace qv::ws {

/// Asks the task to stop.
struct StopRequest {};
/// A text the page handed over, to go out as one text frame.
struct OutgoingText {
  std::string text;
};

/// What became of a text handed to a task.
enum class Queued { Yes, Full, Closed };

/// Everything one client task waits for, in one queue: the stop request, the outgoing texts
/// and the end of the link as its reader saw it (a close or a read error; the reader relays
/// text messages itself). One queue keeps the task's wait simple and leaves no ready source
/// waiting behind another; a stop is honoured before anything queued with it.
class ClientInbox {
 public:
  using Item = std::variant<StopRequest, OutgoingText, LinkRead>;

  /// At most this many texts, or this many bytes of them, wait for the link at a time, so a
  /// page that goes on sending while the gateway takes nothing is refused instead of filling
  /// memory. The text that reaches a limit is still taken.
  static constexpr std::size_t kMaxQueuedTexts = 1024;
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{16} << 20;

  /// False once the task has ended.
  bool push(Item item) { return m_items.send(std::move(item)); }
  /// Queues a text for the link unless the queue is full or the task has ended.
  Queued push_text(std::string text);
  /// The next item; a stop (also the one of a dropped stop sender) comes first.
  boost::asio::awaitable<Item> next();

  /// Never throws, so a dropped stop sender can stop its task: failing to queue the stop (out
  /// of memory) ends the process rather than leave a task no one can stop.
  void request_stop() noexcept;
  bool stop_requested() const { return m_stop.load(); }

  /// The task has ended: later pushes fail, and texts still queued are dropped.
  void close() noexcept { m_items.close(); }

 private:
  /// One text has left the queue.
  void uncount(std::size_t text_bytes);

  UnboundedChannel<Item> m_items;
  std::atomic<bool> m_stop = false;
  std::mutex m_queued_mutex;
  std::size_t m_queued_texts = 0;
  std::size_t m_queued_bytes = 0;
};

/// The one way to stop a task; dropping it stops the task too.
class StopSender {
 public:
  explicit StopSender(std::shared_ptr<ClientInbox> inbox) : m_inbox(std::move(inbox)) {}
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&&) noexcept = default;
  StopSender(const StopSender&) = delete;
  StopSender& operator=(const StopSender&) = delete;
  ~StopSender();

 private:
  std::shared_ptr<ClientInbox> m_inbox;
};

/// Queues the page's texts for one task.
class OutgoingSender {
 public:
  explicit OutgoingSender(std::shared_ptr<ClientInbox> inbox) : m_inbox(std::move(inbox)) {}

  /// Queued::Closed when the task has ended (the text is lost).
  Queued send(std::string text) const { return m_inbox->push_text(std::move(text)); }

 private:
  std::shared_ptr<ClientInbox> m_inbox;
};

}  // namespace qv::ws
