#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/hang_guard.h"

namespace qv::testing {

/// Installs a logger (level info and up) that keeps every record of this test program, once
/// for all tests; call it before the code under test logs.
void capture_log();

/// The records so far, one JSON line each.
std::vector<std::string> captured_log_lines();

/// All records so far, joined.
std::string captured_log_text();

/// Waits until a record after the first `after` ones contains part; false after timeout.
bool wait_for_log_line(std::string_view part, std::size_t after,
                       std::chrono::milliseconds timeout = kHangGuard);

}  // namespace qv::testing
