/*
 * Chains jobs through the pool: post() queues a turn only when none is pending, and a turn runs at
 * most one job, then queues the next turn if jobs remain. One mutex guards the job list and the
 * three flags. The destructor closes the queue, waits out a running job and takes over what is
 * left.
 */
#include "shell/serial_worker.h"

#include <boost/asio/post.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv::shell {

// The jobs, and whether a turn (one job's run) is queued on the pool. At most one turn is queued
// or running at a time, which keeps the jobs in order and apart.
struct SerialWorker::Queue {
  explicit Queue(boost::asio::any_io_executor e) : blocking(std::move(e)) {}

  static void post_turn(const std::shared_ptr<Queue>& queue) {
    boost::asio::post(queue->blocking, [queue] { take_turn(queue); });
  }

  static void take_turn(const std::shared_ptr<Queue>& queue) {
    std::function<void()> job;
    {
      const std::lock_guard lock(queue->mutex);
      // A turn may come up after the worker is gone: its shared_ptr keeps the queue alive, and
      // closed makes it return without running a job.
      if (queue->closed || queue->jobs.empty()) {
        queue->turn_queued = false;
        return;
      }
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
      queue->running = true;
    }
    // Runs unlocked, so a job may itself call post().
    job();
    bool more = false;
    {
      const std::lock_guard lock(queue->mutex);
      queue->running = false;
      more = !queue->closed && !queue->jobs.empty();
      queue->turn_queued = more;
    }
    queue->job_done.notify_all();
    if (more) {
      post_turn(queue);
    }
  }

  const boost::asio::any_io_executor blocking;
  std::mutex mutex;
  std::condition_variable job_done;
  std::deque<std::function<void()>> jobs;
  bool turn_queued = false;
  bool running = false;
  bool closed = false;
};

SerialWorker::SerialWorker(boost::asio::any_io_executor blocking, Leftovers leftovers)
    : m_queue(std::make_shared<Queue>(std::move(blocking))), m_leftovers(leftovers) {}

SerialWorker::~SerialWorker() {
  std::deque<std::function<void()>> leftovers;
  {
    std::unique_lock lock(m_queue->mutex);
    m_queue->closed = true;
    // Waits on running rather than turn_queued, which a turn dropped by a stopped pool would never
    // clear.
    m_queue->job_done.wait(lock, [this] { return !m_queue->running; });
    leftovers.swap(m_queue->jobs);
  }
  if (m_leftovers == Leftovers::run) {
    for (auto& job : leftovers) {
      job();
    }
  }
}

void SerialWorker::post(std::function<void()> job) {
  bool start_turn = false;
  {
    const std::lock_guard lock(m_queue->mutex);
    m_queue->jobs.push_back(std::move(job));
    // If three jobs arrive before the first has run, only the first queues a turn; the others wait
    // for the follow-up turns.
    start_turn = !m_queue->turn_queued;
    m_queue->turn_queued = true;
  }
  if (start_turn) {
    Queue::post_turn(m_queue);
  }
}

}  // namespace qv::shell
