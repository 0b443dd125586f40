#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/blocking_pool.h"
#include "support/run_blocking.h"

namespace qv {

/// The shared asynchronous runtime: one io_context run by a few worker threads for tasks, and
/// a separate pool for blocking work (git, directory walks, file I/O, HTTP, process probes) that
/// starts its threads as the work needs them. Work that must keep its order (a plugin's file
/// writes) runs on that pool too, through a serial queue, never on a thread of its own.
class Runtime {
 public:
  struct Options {
    // Tasks only await (blocking work goes to the pool), so two threads carry them; the second
    // keeps one slow handler from holding up the rest.
    unsigned workers = 2;
    // The most blocking jobs that run at once; threads start only when jobs wait.
    unsigned blocking_threads = 16;
  };

  Runtime() : Runtime(Options{}) {}
  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::any_io_executor executor() { return m_io.get_executor(); }
  boost::asio::any_io_executor blocking_executor() { return m_blocking.get_executor(); }

  /// Starts a detached task. An exception escaping it is logged with `what`, never lost.
  void spawn(boost::asio::awaitable<void> task, std::string what);

  /// qv::run_blocking on this runtime's pool; the same rules for the job apply.
  template <class Job>
  requires BlockingJob<Job&&>
  auto run_blocking(Job&& job) {
    return qv::run_blocking(blocking_executor(), std::forward<Job>(job));
  }

  /// Stops the workers and waits for them; pending tasks are dropped.
  void shutdown();

 private:
  boost::asio::io_context m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  BlockingPool m_blocking;
  std::vector<std::thread> m_workers;
};

}  // namespace qv
