#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <variant>

#include "support/unbounded_channel.h"

namespace qv {

/// A gate that opens once and stays open: any number of coroutines wait for it, each with or
/// without a limit. Opening may be done from any thread, more than once.
class AsyncLatch {
 public:
  void open() noexcept { m_gate.close(); }
  bool is_open() const { return m_gate.is_closed(); }

  /// Until the latch opens.
  boost::asio::awaitable<void> wait() { (void)co_await m_gate.receive(); }

  /// True when the latch opened within limit.
  boost::asio::awaitable<bool> wait_for(std::chrono::steady_clock::duration limit) {
    using namespace boost::asio::experimental::awaitable_operators;
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, limit);
    auto first = co_await (wait() || timer.async_wait(boost::asio::use_awaitable));
    co_return first.index() == 0;
  }

 private:
  // Nothing is ever sent: closing is the opening, which every waiter sees.
  UnboundedChannel<std::monostate> m_gate;
};

}  // namespace qv
