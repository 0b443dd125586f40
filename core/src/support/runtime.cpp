/*
 * Worker threads run one io_context for coroutine tasks, while a separate pool takes blocking
 * jobs. spawn starts a task on the io_context and logs an exception that escapes it. shutdown,
 * which the destructor also calls, ends the workers and then the pool.
 */
#include "support/runtime.h"

#include "support/logging.h"

namespace qv {
namespace {
constexpr std::string_view kLogTarget = "quorvantel_desktop::support::runtime";
}

Runtime::Runtime(Options options)
    : m_work(boost::asio::make_work_guard(m_io)), m_blocking(options.blocking_threads) {
  m_workers.reserve(options.workers);
  for (unsigned i = 0; i < options.workers; ++i) {
    m_workers.emplace_back([this] { m_io.run(); });
  }
}

Runtime::~Runtime() {
  shutdown();
}

void Runtime::spawn(boost::asio::awaitable<void> task, std::string what) {
  boost::asio::co_spawn(
      m_io, std::move(task), [what = std::move(what)](const std::exception_ptr& failure) {
        if (!failure) {
          return;
        }
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          log::error(kLogTarget, "task failed", {{"task", what}, {"error", e.what()}});
        } catch (...) {
          log::error(kLogTarget, "task failed", {{"task", what}});
        }
      });
}

void Runtime::shutdown() {
  // Dropping the guard alone would let queued handlers finish first; stop() makes run() return
  // without them, so the joins wait only for handlers already running.
  m_work.reset();
  m_io.stop();
  for (auto& worker : m_workers) {
    if (worker.joinable()) {
      worker.join();
    }
  }
  m_workers.clear();
  m_blocking.stop();
}

}  // namespace qv
