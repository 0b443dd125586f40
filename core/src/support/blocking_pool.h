#pragma once

#include <boost/asio/execution/blocking.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

/// Threads for blocking work (git, directory walks, file I/O, HTTP, D-Bus calls), started as the
/// work needs them: none before the first job, another one whenever a job arrives while every
/// thread has a job, up to max_threads. Most launches only ever need one or two, so the process
/// does not carry a full pool of idle threads.
class BlockingPool {
 public:
  /// Posts to the pool. Usable wherever Asio takes an executor (co_spawn, strands,
  /// any_io_executor). Asked for blocking.possibly, as Asio does to hand a posted job on, it runs
  /// the job at once when called on one of the pool's threads, so that hand-over is no second job.
  class executor_type {
   public:
    explicit executor_type(BlockingPool& pool, bool may_run_inline = false) noexcept
        : m_pool(&pool), m_may_run_inline(may_run_inline) {}

    boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept {
      return m_pool->m_io;
    }
    boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) const noexcept {
      return m_may_run_inline
                 ? boost::asio::execution::blocking_t(boost::asio::execution::blocking.possibly)
                 : boost::asio::execution::blocking_t(boost::asio::execution::blocking.never);
    }
    executor_type require(boost::asio::execution::blocking_t::never_t) const noexcept {
      return executor_type(*m_pool, false);
    }
    executor_type require(boost::asio::execution::blocking_t::possibly_t) const noexcept {
      return executor_type(*m_pool, true);
    }

    template <class Function>
    void execute(Function&& function) const {
      if (m_may_run_inline && m_pool->m_io.get_executor().running_in_this_thread()) {
        std::decay_t<Function> job(std::forward<Function>(function));
        std::move(job)();
      } else {
        m_pool->post(std::forward<Function>(function));
      }
    }

    friend bool operator==(const executor_type& a, const executor_type& b) noexcept {
      return a.m_pool == b.m_pool && a.m_may_run_inline == b.m_may_run_inline;
    }
    friend bool operator!=(const executor_type& a, const executor_type& b) noexcept {
      return !(a == b);
    }

   private:
    BlockingPool* m_pool;
    bool m_may_run_inline;
  };

  explicit BlockingPool(std::size_t max_threads);
  /// Stops and joins (see stop()).
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  executor_type get_executor() noexcept { return executor_type(*this); }

  /// Jobs not yet started are dropped (destroyed unrun with the pool); running ones finish and
  /// their threads are joined. Jobs posted afterwards are dropped too.
  void stop();

  /// Threads started so far.
  std::size_t thread_count() const;

 private:
  // Counts a job from its posting until it has run or been dropped.
  class JobTicket {
   public:
    explicit JobTicket(BlockingPool& pool) : m_pool(&pool) {}
    JobTicket(JobTicket&& other) noexcept : m_pool(std::exchange(other.m_pool, nullptr)) {}
    JobTicket& operator=(JobTicket&&) = delete;
    JobTicket(const JobTicket&) = delete;
    JobTicket& operator=(const JobTicket&) = delete;
    ~JobTicket() {
      if (m_pool != nullptr) {
        m_pool->job_ended();
      }
    }

   private:
    BlockingPool* m_pool;
  };

  template <class Function>
  void post(Function&& function) {
    job_posted();
    boost::asio::require(m_io.get_executor(), boost::asio::execution::blocking.never)
        .execute([ticket = JobTicket(*this), job = std::decay_t<Function>(std::forward<Function>(
                                                 function))]() mutable { std::move(job)(); });
  }

  void job_posted();
  void job_ended();

  const std::size_t m_max_threads;
  mutable std::mutex m_mutex;
  std::size_t m_unfinished_jobs = 0;
  bool m_stopped = false;
  std::vector<std::thread> m_threads;
  // After the counters: jobs the context still holds end (and are counted) as it goes.
  boost::asio::io_context m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
};

}  // namespace qv
