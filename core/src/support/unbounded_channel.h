#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <variant>

#include "support/wait_queue.h"

namespace qv {

/// A channel without a capacity limit: send never waits and may be called from any thread;
/// receivers wait in arrival order. After close, receivers drain what was sent, then get
/// nullopt. A cancelled receive leaves the queue without taking a value.
template <class T>
class UnboundedChannel {
  using Queue = detail::WaitQueue<std::optional<T>, std::monostate>;

 public:
  UnboundedChannel() = default;
  UnboundedChannel(const UnboundedChannel&) = delete;
  UnboundedChannel& operator=(const UnboundedChannel&) = delete;

  /// False once the channel is closed; the value is then dropped.
  bool send(T value) {
    const std::lock_guard lock(m_receivers.mutex());
    if (m_closed) {
      return false;
    }
    if (m_receivers.empty()) {
      m_values.push_back(std::move(value));
    } else {
      m_receivers.wake_front(std::optional<T>(std::move(value)));
    }
    return true;
  }

  /// Never throws, so destructors can close: failing to hand a receiver its end (out of
  /// memory) ends the process, since that receiver would otherwise wait forever.
  void close() noexcept {
    try {
      const std::lock_guard lock(m_receivers.mutex());
      m_closed = true;
      // Receivers only wait while no value is queued, so every one of them gets the end.
      while (!m_receivers.empty()) {
        m_receivers.wake_front(std::nullopt);
      }
    } catch (...) {
      std::terminate();
    }
  }

  bool is_closed() const {
    const std::lock_guard lock(m_receivers.mutex());
    return m_closed;
  }

  /// The next value, or nullopt once the channel is closed and drained.
  boost::asio::awaitable<std::optional<T>> receive() {
    co_return co_await async_receive(boost::asio::use_awaitable);
  }

  /// A value that is ready now, without waiting.
  std::optional<T> try_receive() {
    const std::lock_guard lock(m_receivers.mutex());
    return take_ready();
  }

 private:
  template <class Token>
  auto async_receive(Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::optional<T>)>(
        [this](auto handler) {
          std::unique_lock lock(m_receivers.mutex());
          if (!m_values.empty() || m_closed) {
            auto value = take_ready();
            lock.unlock();
            Queue::complete_now(std::move(handler), std::move(value));
            return;
          }
          m_receivers.park(std::move(handler), {});
        },
        token);
  }

  std::optional<T> take_ready() {  // mutex held
    if (m_values.empty()) {
      return std::nullopt;
    }
    std::optional<T> value(std::move(m_values.front()));
    m_values.pop_front();
    return value;
  }

  Queue m_receivers;  // its mutex guards the values and the closed flag too
  std::deque<T> m_values;
  bool m_closed = false;
};

}  // namespace qv
