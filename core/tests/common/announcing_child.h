#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv::testing {

/// A helper program a test talks to (a fake peer): started from PATH with its standard input
/// on a pipe, it announces itself with one JSON line on its standard output. It stops when the
/// object goes (its input closes, then SIGTERM) and also when this process dies. Throws when it
/// cannot be started or does not announce itself.
class AnnouncingChild {
 public:
  explicit AnnouncingChild(std::vector<std::string> argv);
  ~AnnouncingChild();
  AnnouncingChild(const AnnouncingChild&) = delete;
  AnnouncingChild& operator=(const AnnouncingChild&) = delete;

  /// The JSON line it announced itself with.
  const nlohmann::json& announcement() const { return m_announcement; }

 private:
  void stop();

  pid_t m_pid = -1;
  int m_stdin = -1;
  nlohmann::json m_announcement;
};

}  // namespace qv::testing
