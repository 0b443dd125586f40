#pragma once

#include <vector>

#include <sys/types.h>

namespace qv::testing {

/// The processes whose parent is this process, zombies included (read from /proc).
std::vector<pid_t> child_processes();

}  // namespace qv::testing
