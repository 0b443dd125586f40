/*
 * Tracks live shell runs by request id so that one thread can cancel what another is waiting on.
 * Cancelling looks runs up and signals them but leaves their entries in the map; remove() takes
 * those out. The mutex guards the map alone, so kills and callbacks run outside it.
 */
#include "tools/running_commands.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "support/os_error.h"
#include "support/utf8_text.h"

namespace qv::tools {

Result<Ok, std::error_code> RunningCommand::cancel() {
  // Set before the kills, so a run that ends because of them already reads as cancelled.
  m_cancelled.store(true);
  // The shell first, in case it left its group; then whatever it started.
  auto shell = m_process->kill(SIGKILL);
  auto group = m_process->kill_group(SIGKILL);
  // Called even when a kill failed; the shell's error then wins over the group's.
  m_on_cancel();
  if (!shell) {
    return shell;
  }
  return group;
}

void RunningCommands::add(const std::string& request_id, std::shared_ptr<RunningCommand> run) {
  std::lock_guard lock(m_mutex);
  m_runs.emplace(request_id, std::move(run));
}

void RunningCommands::remove(const std::string& request_id, const RunningCommand* run) {
  std::lock_guard lock(m_mutex);
  auto [first, last] = m_runs.equal_range(request_id);
  for (auto at = first; at != last; ++at) {
    if (at->second.get() == run) {
      m_runs.erase(at);
      return;
    }
  }
}

ToolExecResult RunningCommands::cancel(std::string_view request_id) {
  const std::string id(trim_unicode_whitespace(request_id));
  if (id.empty()) {
    return ToolExecResult::failure("requestId is required");
  }
  // Shared ownership keeps these runs alive if remove() erases their entries after the lock is
  // released.
  std::vector<std::shared_ptr<RunningCommand>> runs;
  {
    std::lock_guard lock(m_mutex);
    auto [first, last] = m_runs.equal_range(id);
    for (auto at = first; at != last; ++at) {
      runs.push_back(at->second);
    }
  }
  if (runs.empty()) {
    return ToolExecResult::failure("command process not found");
  }
  std::optional<std::error_code> failure;
  // One failure doesn't spare the rest: if the second of three fails, the third is still cancelled
  // and the second's error is answered.
  for (const auto& run : runs) {
    if (auto cancelled = run->cancel(); !cancelled && !failure) {
      failure = cancelled.error();
    }
  }
  if (failure) {
    return ToolExecResult::failure("failed to cancel command: " + os_error_text(*failure));
  }
  return ToolExecResult::ok(nlohmann::json{{"cancelled", true}, {"requestId", id}});
}

}  // namespace qv::tools
