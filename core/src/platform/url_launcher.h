#pragma once

#include <string_view>

#include "support/result.h"

namespace qv::platform {

/// Asks the desktop to open url with the user's handler for its scheme (xdg-open, found on
/// PATH). Answers once the handler has been started; a handler that then fails is logged.
/// Main thread: the handler's exit is collected by the main loop.
Result<Ok> open_with_system(std::string_view url);

}  // namespace qv::platform
