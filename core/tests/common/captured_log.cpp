/*
 * Keeps log lines in one process-wide list for tests to inspect. The logger's callback appends
 * under the mutex and then wakes waiters, while readers copy the list under the same mutex.
 */
#include "common/captured_log.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "support/logging.h"

namespace qv::testing {
namespace {

std::mutex g_mutex;
std::condition_variable g_logged;
std::vector<std::string> g_lines;

}  // namespace

void capture_log() {
  // Initialising a local static happens once, so repeated calls install no second logger.
  static const bool installed = log::install(
      std::make_unique<log::JsonLogger>(*log::LogFilter::parse("info"), [](std::string_view line) {
        {
          const std::lock_guard lock(g_mutex);
          g_lines.emplace_back(line);
        }
        g_logged.notify_all();
      }));
  (void)installed;
}

std::vector<std::string> captured_log_lines() {
  const std::lock_guard lock(g_mutex);
  return g_lines;
}

std::string captured_log_text() {
  std::string all;
  for (const auto& line : captured_log_lines())
    all += line;
  return all;
}

bool wait_for_log_line(std::string_view part, std::size_t after,
                       std::chrono::milliseconds timeout) {
  std::unique_lock lock(g_mutex);
  return g_logged.wait_for(lock, timeout, [&] {
    // The start is clamped to the list's size: with after 10 and 3 lines held, the range is empty
    // instead of running past the end.
    return std::any_of(
        g_lines.begin() + static_cast<std::ptrdiff_t>(std::min(after, g_lines.size())),
        g_lines.end(),
        [&](const std::string& line) { return line.find(part) != std::string::npos; });
  });
}

}  // namespace qv::testing
