#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <mutex>
#include <optional>
#include <utility>

#include "support/result.h"
#include "support/wait_queue.h"

namespace qv {

namespace detail {

/// The bookkeeping of a fair read-write lock: waiters are served in arrival order, so a waiting
/// writer holds back readers that arrive after it.
class RwLockCore {
 public:
  enum class Access { Read, Write };

  RwLockCore();

  bool try_acquire(Access access);
  void release(Access access);

  template <class Token>
  auto async_acquire(Access access, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, Ok)>(
        [this, access](auto handler) {
          std::unique_lock lock(m_waiters.mutex());
          if (can_take(access)) {
            take(access);
            lock.unlock();
            Queue::complete_now(std::move(handler), Ok{});
            return;
          }
          m_waiters.park(std::move(handler), access);
        },
        token);
  }

 private:
  using Queue = WaitQueue<Ok, Access>;

  bool can_take(Access access) const;  // mutex held
  void take(Access access);            // mutex held
  void grant_waiters();                // mutex held

  Queue m_waiters;  // declared first: its mutex guards the counts below
  int m_readers = 0;
  bool m_writer = false;  // its mutex guards the counts above too
};

}  // namespace detail

/// An asynchronous read-write lock owning a value: many readers or one writer. Waiting suspends
/// the coroutine, never a thread; a cancelled wait leaves the queue and throws operation_aborted.
template <class T>
class AsyncRwLock {
  using Access = detail::RwLockCore::Access;

  template <class Ref, Access kAccess>
  class Guard {
   public:
    Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (m_lock != nullptr) {
        m_lock->m_core.release(kAccess);
      }
    }
    Ref& operator*() const { return m_lock->m_value; }
    Ref* operator->() const { return &m_lock->m_value; }

   private:
    friend class AsyncRwLock;
    explicit Guard(AsyncRwLock* lock) : m_lock(lock) {}
    AsyncRwLock* m_lock;
  };

 public:
  using ReadGuard = Guard<const T, Access::Read>;
  using WriteGuard = Guard<T, Access::Write>;

  template <class... Args>
  explicit AsyncRwLock(Args&&... args) : m_value(std::forward<Args>(args)...) {}

  boost::asio::awaitable<ReadGuard> read() {
    co_await m_core.async_acquire(Access::Read, boost::asio::use_awaitable);
    co_return ReadGuard(this);
  }
  boost::asio::awaitable<WriteGuard> write() {
    co_await m_core.async_acquire(Access::Write, boost::asio::use_awaitable);
    co_return WriteGuard(this);
  }
  std::optional<ReadGuard> try_read() {
    return m_core.try_acquire(Access::Read) ? std::optional<ReadGuard>(ReadGuard(this))
                                            : std::nullopt;
  }
  std::optional<WriteGuard> try_write() {
    return m_core.try_acquire(Access::Write) ? std::optional<WriteGuard>(WriteGuard(this))
                                             : std::nullopt;
  }

 private:
  detail::RwLockCore m_core;
  T m_value;
};

/// An asynchronous mutex owning a value: one holder at a time, waiters served in order.
template <class T>
class AsyncMutex {
 public:
  using Guard = typename AsyncRwLock<T>::WriteGuard;

  template <class... Args>
  explicit AsyncMutex(Args&&... args) : m_lock(std::forward<Args>(args)...) {}

  boost::asio::awaitable<Guard> lock() { return m_lock.write(); }
  std::optional<Guard> try_lock() { return m_lock.try_write(); }

 private:
  AsyncRwLock<T> m_lock;
};

}  // namespace qv
