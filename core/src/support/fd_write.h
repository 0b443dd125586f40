#pragma once

#include <string_view>
#include <system_error>

#include "support/result.h"

namespace qv {

/// Writes all of bytes to fd, going on after interrupted and short writes; the system's error
/// when a write fails.
Result<Ok, std::error_code> write_all(int fd, std::string_view bytes);

}  // namespace qv
