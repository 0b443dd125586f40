#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>

namespace qv::shell {

/// Runs a plugin's blocking jobs (file writes, D-Bus calls, key derivation) one at a time in the
/// order they were posted, on the shared blocking pool: off the main thread, without a thread of
/// its own.
class SerialWorker {
 public:
  /// What becomes of jobs that have not started when the worker goes.
  enum class Leftovers {
    run,   // they run before the destructor returns (writes the page was promised)
    drop,  // they are destroyed unrun (whatever they captured answers for itself)
  };

  SerialWorker(boost::asio::any_io_executor blocking, Leftovers leftovers);
  /// Waits for the running job; then runs or drops the rest, on the calling thread. Also when the
  /// pool has already stopped and dropped this worker's turn.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  /// Callable from any thread.
  void post(std::function<void()> job);

 private:
  struct Queue;
  std::shared_ptr<Queue> m_queue;  // shared with the turn queued on the pool
  Leftovers m_leftovers;
};

}  // namespace qv::shell
