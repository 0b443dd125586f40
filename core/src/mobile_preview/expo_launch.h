#pragma once

// How an Expo development server is started: its arguments, its port and its environment.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/result.h"

namespace qv::mobile_preview {

/// The ports an Expo server may be given.
inline constexpr std::uint16_t kExpoFirstPort = 19006;
inline constexpr std::uint16_t kExpoLastPort = 19036;

/// The arguments of a version probe: "--version".
std::vector<std::string> version_probe_args();

/// "start --web --localhost --port <port>", then "--clear" when the cache is to be cleared.
std::vector<std::string> expo_start_args(std::uint16_t port, bool clear_cache);

/// True when a listener could be bound on 127.0.0.1 at the port (address reuse on, so a port
/// whose old connections linger in their closing states counts as free).
bool is_port_free(std::uint16_t port);

/// The preferred port when it is free, else the first free one of the range. Failures:
/// "preferred port {} is outside the allowed expo range {}-{}", "no free TCP port in {}-{}".
/// The port is only tested, not held.
Result<std::uint16_t> choose_expo_port(std::optional<std::uint16_t> preferred);

/// The program's environment less the Node options, the program's own variables and the npm
/// settings other than cache, prefix, registry and the two config files (names compared in
/// upper case, any letter case dropped or kept alike).
Environment expo_environment(const Environment& inherited);

}  // namespace qv::mobile_preview
