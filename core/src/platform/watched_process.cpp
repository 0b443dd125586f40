/*
 * Runs the watcher's wait, turning a system error into a value so that the latch opens either way.
 */
#include "platform/watched_process.h"

namespace qv {

boost::asio::awaitable<WaitOutcome> WatchedProcess::watch() {
  WaitOutcome outcome = Err(std::error_code());
  try {
    outcome = co_await m_process->wait();
  } catch (const std::system_error& error) {
    outcome = Err(error.code());
  }
  m_ended.open();
  co_return outcome;
}

}  // namespace qv
