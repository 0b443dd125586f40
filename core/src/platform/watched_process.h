#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/process.h"
#include "support/async_latch.h"
#include "support/result.h"

namespace qv {

/// How waiting for a child ended: its status, or the error of the wait itself.
using WaitOutcome = Result<ExitStatus, std::error_code>;

/// A started child whose end one watcher task waits for. Others signal it and wait for that end
/// with a limit, without taking the wait over, so a signal is never held up by the watcher.
class WatchedProcess {
 public:
  explicit WatchedProcess(std::unique_ptr<Process> process) : m_process(std::move(process)) {}

  Process& process() { return *m_process; }
  pid_t pid() const { return m_process->pid(); }

  /// The watcher's body, run once: waits for the child to end, collects its status and opens
  /// the end for everyone waiting.
  boost::asio::awaitable<WaitOutcome> watch();

  /// True once the watcher has seen the end.
  bool ended() const { return m_ended.is_open(); }

  /// True when the watcher saw the end within limit.
  boost::asio::awaitable<bool> wait_ended(std::chrono::steady_clock::duration limit) {
    return m_ended.wait_for(limit);
  }

 private:
  std::unique_ptr<Process> m_process;
  AsyncLatch m_ended;
};

}  // namespace qv
