#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/hang_guard.h"
#include "support/channel_sink.h"

namespace qv::testing {

/// A page channel that keeps every message it is given, for tests to wait on and inspect.
class RecordingChannel : public std::enable_shared_from_this<RecordingChannel> {
 public:
  using Clock = std::chrono::steady_clock;

  struct Message {
    std::string text;
    Clock::time_point at;
  };

  static std::shared_ptr<RecordingChannel> make() { return std::make_shared<RecordingChannel>(); }

  /// The native end the code under test writes into; it keeps the channel alive.
  ChannelSink sink();

  /// Every message so far, in arrival order.
  std::vector<Message> messages() const;
  std::vector<std::string> texts() const;

  /// Waits until a message satisfies accepts; false after timeout.
  bool wait_for(const std::function<bool(const std::string& text)>& accepts,
                std::chrono::milliseconds timeout = kHangGuard) const;
  /// Waits until at least count messages arrived; false after timeout.
  bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout = kHangGuard) const;

  /// From now on the channel answers a producer's wait for room only when released, as a page
  /// that has fallen behind does.
  void hold_room();
  /// Gives room again and resumes every producer that waited for it.
  void release_room();
  /// Waits until a producer waits for room; false after timeout.
  bool wait_for_room_request(std::chrono::milliseconds timeout = kHangGuard) const;

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<Message> m_messages;
  bool m_room_held = false;
  std::vector<std::function<void()>> m_room_waiters;
};

}  // namespace qv::testing
