#pragma once

#include <chrono>

namespace qv::testing {

/// How long a test waits for something that must happen before it calls the wait a hang. A wait
/// ends as soon as its condition holds, so the limit costs nothing when all is well; it is
/// generous because the sanitizer build on a busy machine runs many times slower.
inline constexpr std::chrono::seconds kHangGuard{120};

}  // namespace qv::testing
