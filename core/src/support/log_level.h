#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::log {

/// Severity of a log event, from most verbose to most severe.
enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

/// "TRACE", "DEBUG", "INFO", "WARN" or "ERROR".
std::string_view level_name(Level level);

}  // namespace qv::log
