#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace qv {

/// Runs function on the pool and resumes the awaiting coroutine on its own executor with the
/// result; an exception thrown by function is rethrown there.
///
/// g++ 12 copies a lambda written as a temporary inside a co_await expression bitwise, so its
/// captured strings dangle: name the lambda first, then co_await run_blocking(std::move(job)).
template <class F>
auto run_blocking(boost::asio::thread_pool& pool, F function)
    -> boost::asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  return boost::asio::co_spawn(
      pool.get_executor(),
      [function = std::move(function)]() mutable -> boost::asio::awaitable<R> {
        co_return function();
      },
      boost::asio::use_awaitable);
}

/// The shared asynchronous runtime: one io_context run by a few worker threads for tasks, and
/// a separate pool for blocking work (git, directory walks, file I/O, HTTP, process probes).
class Runtime {
 public:
  struct Options {
    unsigned workers = default_workers();
    unsigned blocking_threads = 16;
  };

  Runtime() : Runtime(Options{}) {}
  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::any_io_executor executor() { return m_io.get_executor(); }
  boost::asio::thread_pool& blocking_pool() { return m_blocking; }

  /// Starts a detached task. An exception escaping it is logged with `what`, never lost.
  void spawn(boost::asio::awaitable<void> task, std::string what);

  template <class F>
  auto run_blocking(F function) {
    return qv::run_blocking(m_blocking, std::move(function));
  }

  /// Stops the workers and waits for them; pending tasks are dropped.
  void shutdown();

 private:
  static unsigned default_workers();

  boost::asio::io_context m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  boost::asio::thread_pool m_blocking;
  std::vector<std::thread> m_workers;
};

}  // namespace qv
