/*
 * Finds processes by walking /proc: a shared scan parses each numbered entry's stat line and lets
 * a predicate decide, by parent or by command line. The answer is a snapshot, since processes can
 * start or end during the scan; an entry whose stat yields no usable line is skipped.
 */
#include "common/child_processes.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace qv::testing {

namespace {

// "pid (command) state ppid ...": the command may hold blanks and parentheses.
struct ProcStat {
  char state = 0;
  pid_t parent = 0;
};

std::optional<ProcStat> read_stat(const std::filesystem::path& process) {
  std::ifstream stat_file(process / "stat");
  std::string stat;
  std::getline(stat_file, stat);
  // The last parenthesis ends the command even if the name contains one: in "12 (a) b) S 1" the
  // fields after it are S and 1.
  std::size_t after_command = stat.rfind(')');
  if (after_command == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(stat.substr(after_command + 1));
  ProcStat parsed;
  fields >> parsed.state >> parsed.parent;
  return parsed;
}

template <class Accepts>
std::vector<pid_t> processes_where(const Accepts& accepts) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    const auto stat = read_stat(entry.path());
    if (stat && accepts(entry.path(), *stat)) {
      found.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return found;
}

}  // namespace

std::vector<pid_t> child_processes() {
  return processes_where([](const std::filesystem::path& /*process*/, const ProcStat& stat) {
    return stat.parent == ::getpid();
  });
}

std::vector<pid_t> running_processes_with_argument(std::string_view text) {
  if (text.empty()) {
    throw std::invalid_argument("every process has an argument containing the empty text");
  }
  return processes_where([text](const std::filesystem::path& process, const ProcStat& stat) {
    if (stat.state == 'Z') {
      return false;
    }
    // The kernel separates arguments with NUL bytes, so the file is read whole and searched as a
    // sized string. This process is matched too if its own arguments contain the text.
    std::ifstream cmdline(process / "cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(cmdline)),
                                std::istreambuf_iterator<char>());
    return arguments.find(text) != std::string::npos;
  });
}

}  // namespace qv::testing
