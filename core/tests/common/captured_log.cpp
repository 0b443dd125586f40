#include "common/captured_log.h"

#include <memory>
#include <mutex>

#include "support/logging.h"

namespace qv::testing {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_lines;

}  // namespace

void capture_log() {
  static const bool installed = log::install(
      std::make_unique<log::JsonLogger>(*log::LogFilter::parse("info"), [](std::string_view line) {
        const std::lock_guard lock(g_mutex);
        g_lines.emplace_back(line);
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

}  // namespace qv::testing
