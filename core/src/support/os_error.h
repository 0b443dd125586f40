#pragma once

#include <string>
#include <system_error>

#include "support/result.h"

namespace qv {

/// A value, or the system's error.
template <class T>
using SysResult = Result<T, std::error_code>;

/// The error of the last failed system call (errno).
std::error_code last_error();

/// The system's description of an error followed by its number: "No such file or directory (os
/// error 2)". Errors outside the system category are described by their own message.
std::string os_error_text(const std::error_code& error);

/// os_error_text for the current errno.
std::string last_os_error_text();

}  // namespace qv
