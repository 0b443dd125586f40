#pragma once

#include <concepts>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qv {

/// The native end of a one-way channel to the page: delivers one JSON text and answers false
/// once the page (or its window) has gone. Callable from any thread. A producer that can pause
/// (a network reader) also asks for room, so that a page that falls behind slows it down
/// instead of piling up messages in memory.
class ChannelSink {
 public:
  using Send = std::function<bool(std::string_view json_text)>;
  /// Calls resume, on any thread, once the page has taken enough of what was sent to take
  /// more; at once when there is room or the page has gone.
  using WaitForRoom = std::function<void(std::function<void()> resume)>;

  ChannelSink() = default;
  template <class F>
  requires(!std::same_as<std::decay_t<F>, ChannelSink> &&
           std::is_invocable_r_v<bool, F&, std::string_view>)
      ChannelSink(F send)  // NOLINT: implicit by design, a sending function is a sink
      : m_send(std::move(send)) {}
  ChannelSink(Send send, WaitForRoom wait_for_room)
      : m_send(std::move(send)), m_wait_for_room(std::move(wait_for_room)) {}

  bool operator()(std::string_view json_text) const { return m_send && m_send(json_text); }
  explicit operator bool() const { return static_cast<bool>(m_send); }

  /// See WaitForRoom; a sink without back-pressure always has room.
  void wait_for_room(std::function<void()> resume) const {
    if (m_wait_for_room) {
      m_wait_for_room(std::move(resume));
    } else {
      resume();
    }
  }

 private:
  Send m_send;
  WaitForRoom m_wait_for_room;
};

}  // namespace qv
