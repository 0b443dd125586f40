#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

// What the agent's shell commands may run and with which environment.
namespace qv::tools {

/// The refusal text for a command the desktop never runs ("command is empty", "command denied
/// on desktop: ..."), or nothing. The command is checked as given, before trimming.
std::optional<std::string> shell_command_refusal(std::string_view command);

/// The environment a command gets: the given one without any variable whose name looks like a
/// credential (TOKEN, SECRET, PASSWORD, ...; names only, values are never looked at), plus
/// QUORVANTEL_TOOL_EXECUTOR=desktop and QUORVANTEL_ENV_SCRUBBED=1.
Environment scrubbed_environment(Environment environment);

/// The time a command may run: two hours when not given, else the given time within 100 ms and
/// two hours.
std::chrono::milliseconds shell_command_timeout(std::optional<std::uint64_t> timeout_ms);

}  // namespace qv::tools
