#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/append.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/system_executor.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace qv::detail {

/// A first-in first-out list of suspended asynchronous operations, the building block of the
/// asynchronous locks and channels. Its mutex also guards the owner's state; the owner decides
/// when the oldest waiter is woken. A waiter whose cancellation slot fires is removed and
/// completes with operation_aborted. Completions run on the waiter's own executor, never inline.
///
/// As with Asio's own objects, a waiter's cancellation must be emitted from the context the
/// operation belongs to (its coroutine, or a strand).
template <class Value, class Tag>
class WaitQueue {
 public:
  using Handler = boost::asio::any_completion_handler<void(boost::system::error_code, Value)>;

  /// after_cancel runs with the mutex held once a cancelled waiter has left the queue: a waiter
  /// that held others back may be gone.
  explicit WaitQueue(std::function<void()> after_cancel = {})
      : m_shared(std::make_shared<Shared>(std::move(after_cancel))) {}
  WaitQueue(const WaitQueue&) = delete;
  WaitQueue& operator=(const WaitQueue&) = delete;

  std::mutex& mutex() const { return m_shared->mutex; }

  /// Completes a handler at once, on its own executor.
  template <class ConcreteHandler>
  static void complete_now(ConcreteHandler&& handler, Value value) {
    boost::asio::post(boost::asio::append(std::forward<ConcreteHandler>(handler),
                                          boost::system::error_code{}, std::move(value)));
  }

  /// Mutex held: suspends the handler at the back of the queue.
  template <class ConcreteHandler>
  void park(ConcreteHandler&& handler, Tag tag) {
    const std::uint64_t id = m_shared->next_id++;
    auto slot = boost::asio::get_associated_cancellation_slot(handler);
    // The executor is kept apart from the type-erased handler: Boost 1.81's
    // any_completion_executor cannot be posted to.
    boost::asio::any_io_executor executor = boost::asio::prefer(
        boost::asio::get_associated_executor(handler, boost::asio::system_executor()),
        boost::asio::execution::outstanding_work.tracked);
    m_shared->waiters.push_back(
        {id, std::move(tag), std::move(executor), Handler(std::forward<ConcreteHandler>(handler))});
    if (slot.is_connected()) {
      // The canceller may outlive both this wait and the queue: it holds only a weak reference.
      slot.template emplace<Canceller>(std::weak_ptr<Shared>(m_shared), id);
    }
  }

  /// Mutex held.
  bool empty() const { return m_shared->waiters.empty(); }
  const Tag* front_tag() const { return empty() ? nullptr : &m_shared->waiters.front().tag; }

  /// Mutex held: removes the oldest waiter and completes it with value.
  void wake_front(Value value) {
    Waiter waiter = std::move(m_shared->waiters.front());
    m_shared->waiters.pop_front();
    complete(std::move(waiter), {}, std::move(value));
  }

 private:
  struct Waiter {
    std::uint64_t id;
    Tag tag;
    boost::asio::any_io_executor executor;
    Handler handler;
  };

  static void complete(Waiter waiter, boost::system::error_code error, Value value) {
    boost::asio::post(waiter.executor, [handler = std::move(waiter.handler), error,
                                        value = std::move(value)]() mutable {
      std::move(handler)(error, std::move(value));
    });
  }

  struct Shared {
    explicit Shared(std::function<void()> after) : after_cancel(std::move(after)) {}

    std::mutex mutex;
    std::list<Waiter> waiters;
    std::uint64_t next_id = 0;
    std::function<void()> after_cancel;
  };

  struct Canceller {
    Canceller(std::weak_ptr<Shared> s, std::uint64_t i) : shared(std::move(s)), id(i) {}

    std::weak_ptr<Shared> shared;
    std::uint64_t id;

    void operator()(boost::asio::cancellation_type_t /*type*/) const {
      const auto state = shared.lock();
      if (!state) {
        return;
      }
      std::unique_lock lock(state->mutex);
      for (auto it = state->waiters.begin(); it != state->waiters.end(); ++it) {
        if (it->id == id) {
          Waiter cancelled = std::move(*it);
          state->waiters.erase(it);
          if (state->after_cancel) {
            state->after_cancel();
          }
          lock.unlock();
          complete(std::move(cancelled), boost::asio::error::operation_aborted, Value{});
          return;
        }
      }
      // Not found: already woken, and the wake-up stands.
    }
  };

  std::shared_ptr<Shared> m_shared;
};

}  // namespace qv::detail
