#pragma once

#include <string>
#include <vector>

namespace qv::testing {

/// Installs a logger (level info and up) that keeps every record of this test program, once
/// for all tests; call it before the code under test logs.
void capture_log();

/// The records so far, one JSON line each.
std::vector<std::string> captured_log_lines();

/// All records so far, joined.
std::string captured_log_text();

}  // namespace qv::testing
