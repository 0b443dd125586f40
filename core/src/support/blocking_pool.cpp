/*
 * Grows a set of threads that all run one io_context, comparing unfinished jobs with threads at
 * each posting.
 */
#include "support/blocking_pool.h"

#include <algorithm>

namespace qv {

BlockingPool::BlockingPool(std::size_t max_threads)
    : m_max_threads(std::max<std::size_t>(max_threads, 1)),
      m_work(boost::asio::make_work_guard(m_io)) {}

BlockingPool::~BlockingPool() {
  stop();
}

void BlockingPool::job_posted() {
  const std::lock_guard lock(m_mutex);
  ++m_unfinished_jobs;
  // With a maximum of 2, a third unfinished job starts no thread and waits its turn.
  if (!m_stopped && m_unfinished_jobs > m_threads.size() && m_threads.size() < m_max_threads) {
    m_threads.emplace_back([this] { m_io.run(); });
  }
}

void BlockingPool::job_ended() {
  const std::lock_guard lock(m_mutex);
  --m_unfinished_jobs;
}

std::size_t BlockingPool::thread_count() const {
  const std::lock_guard lock(m_mutex);
  return m_threads.size();
}

void BlockingPool::stop() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    // Joined outside the lock, because a finishing job needs the mutex in job_ended().
    threads.swap(m_threads);
  }
  m_work.reset();
  m_io.stop();
  for (auto& thread : threads) {
    thread.join();
  }
}

}  // namespace qv
