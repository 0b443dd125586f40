#pragma once

#include <string_view>

namespace qv::platform {

/// The platform key of this build: operating-system word, one hyphen, processor word, as the
/// update manifest's "platforms" map names it. Fixed when the program is built.
#if defined(__x86_64__)
inline constexpr std::string_view kTargetTriple = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kTargetTriple = "linux-aarch64";
#else
#error "no platform key for this processor"
#endif

}  // namespace qv::platform
