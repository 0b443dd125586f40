#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "support/tool_result.h"

namespace qv::tools {

/// One shell command while it runs, as cancel_tool reaches it.
class RunningCommand {
 public:
  /// `on_cancel` tells the run (from any thread) that it was cancelled.
  RunningCommand(std::shared_ptr<Process> process, std::function<void()> on_cancel)
      : m_process(std::move(process)), m_on_cancel(std::move(on_cancel)) {}

  /// Marks the run cancelled, kills the shell and everything in its process group, and tells
  /// the run. Answers the error of a kill that could not be sent.
  Result<Ok, std::error_code> cancel();

  bool cancelled() const { return m_cancelled.load(); }

 private:
  std::shared_ptr<Process> m_process;
  std::function<void()> m_on_cancel;
  std::atomic<bool> m_cancelled{false};
};

/// The shell commands running under the gateway's request ids. A run's cancellation mark
/// belongs to the run, so it can never reach a later run under the same id, and several runs
/// under one id are all cancelled together.
class RunningCommands {
 public:
  void add(const std::string& request_id, std::shared_ptr<RunningCommand> run);
  /// Removes this run only (a later run under the same id stays).
  void remove(const std::string& request_id, const RunningCommand* run);

  /// cancel_tool: cancels every run under the trimmed id; answers {cancelled: true,
  /// requestId}, or "requestId is required", "command process not found", "failed to cancel
  /// command: <os error>".
  ToolExecResult cancel(std::string_view request_id);

 private:
  std::mutex m_mutex;
  std::multimap<std::string, std::shared_ptr<RunningCommand>, std::less<>> m_runs;
};

}  // namespace qv::tools
