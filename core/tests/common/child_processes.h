#pragma once

#include <string_view>
#include <vector>

#include <sys/types.h>

namespace qv::testing {

/// The processes whose parent is this process, zombies included (read from /proc).
std::vector<pid_t> child_processes();

/// The running processes, of any parent, with an argument that contains text (zombies left
/// out: they have ended, and an orphan's may wait long for its reaper).
std::vector<pid_t> running_processes_with_argument(std::string_view text);

}  // namespace qv::testing
