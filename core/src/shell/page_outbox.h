#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv::shell {

/// Messages on their way from native code to one page: channel messages and events, in the
/// order they were pushed. Pushed from any thread; drained in batches on the main thread, so a
/// flood of small messages costs one page call per batch instead of one per message. Pushes
/// are never refused for size: a producer that can pause waits for room instead.
class PageOutbox {
 public:
  /// Past this many queued bytes a producer waiting for room is held...
  static constexpr std::size_t kHighWaterBytes = std::size_t{8} << 20;
  /// ...until the page has taken the queue down to this many.
  static constexpr std::size_t kLowWaterBytes = std::size_t{2} << 20;

  /// Asks the owner to drain the outbox soon; called once per run of pushes, from the pushing
  /// thread.
  using Schedule = std::function<void()>;

  struct Batch {
    std::string json;   // a JSON array of entries; empty when nothing was queued
    bool more = false;  // entries remain: drain again after this batch is delivered
  };

  explicit PageOutbox(Schedule schedule);

  /// Queues a message for the channel; false when the page has gone. `payload_json` must be
  /// one JSON value.
  bool push_channel(std::uint64_t channel_id, std::string_view payload_json);
  /// Queues an event for the page's listeners; false when the page has gone.
  bool push_event(std::string_view name, std::string_view payload_json);

  /// Takes queued entries, at most max_entries and (past the first) max_bytes of them.
  /// Entries are [0, channelId, payload] and [1, eventName, payload].
  Batch take(std::size_t max_entries, std::size_t max_bytes);

  /// Calls resume once the queue is back under the low-water mark, at once when it is under
  /// the high-water mark or the page has gone. From any thread; resume runs on the thread that
  /// made room (or this one).
  void when_room(std::function<void()> resume);

  /// The page has gone: queued entries are dropped, later pushes refused, and producers
  /// waiting for room go on (their next pushes fail).
  void close();

 private:
  bool push(std::string entry);
  Batch take_batch(std::size_t max_entries, std::size_t max_bytes,
                   std::vector<std::function<void()>>& resume);
  /// The waiters to resume now; called with the lock held.
  std::vector<std::function<void()>> take_waiters_if_room(std::size_t limit);

  Schedule m_schedule;
  std::mutex m_mutex;
  std::deque<std::string> m_entries;
  std::size_t m_bytes = 0;
  std::vector<std::function<void()>> m_waiters;
  bool m_scheduled = false;
  bool m_closed = false;
};

}  // namespace qv::shell
