/*
 * Tracks readers and the writer under the wait queue's mutex, and passes a released lock to
 * waiters in arrival order.
 */
#include "support/async_rw_lock.h"

namespace qv::detail {

RwLockCore::RwLockCore() : m_waiters([this] { grant_waiters(); }) {}

bool RwLockCore::can_take(Access access) const {
  // Refuses even a reader that would fit while others wait, or a stream of readers could starve a
  // writer.
  if (m_writer || !m_waiters.empty()) {
    return false;
  }
  return access == Access::Read || m_readers == 0;
}

void RwLockCore::take(Access access) {
  if (access == Access::Read) {
    ++m_readers;
  } else {
    m_writer = true;
  }
}

bool RwLockCore::try_acquire(Access access) {
  const std::lock_guard lock(m_waiters.mutex());
  if (!can_take(access)) {
    return false;
  }
  take(access);
  return true;
}

void RwLockCore::release(Access access) {
  const std::lock_guard lock(m_waiters.mutex());
  if (access == Access::Read) {
    --m_readers;
  } else {
    m_writer = false;
  }
  grant_waiters();
}

void RwLockCore::grant_waiters() {
  while (const Access* next = m_waiters.front_tag()) {
    const bool free = !m_writer && (*next == Access::Read || m_readers == 0);
    if (!free) {
      return;
    }
    // Taken on the waiter's behalf before it wakes, so nobody can slip in between. With read,
    // read, write waiting on a free lock, both readers are granted and the writer stays.
    take(*next);
    m_waiters.wake_front(Ok{});
  }
}

}  // namespace qv::detail
