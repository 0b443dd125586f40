#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace qv::shell {

/// Messages on their way from native code to one page: channel messages and events, in the
/// order they were pushed. Pushed from any thread; drained in batches on the main thread, so a
/// flood of small messages costs one page call per batch instead of one per message.
class PageOutbox {
 public:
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

  /// The page has gone: queued entries are dropped and later pushes refused.
  void close();

 private:
  bool push(std::string entry);

  Schedule m_schedule;
  std::mutex m_mutex;
  std::deque<std::string> m_entries;
  bool m_scheduled = false;
  bool m_closed = false;
};

}  // namespace qv::shell
