#pragma once

#include <exception>
#include <string>

namespace qv {

/// The text a caught exception answers with: its what(), or "unknown failure".
std::string exception_text(const std::exception_ptr& failure);

}  // namespace qv
