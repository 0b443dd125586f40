/*
 * Works out what an Expo server is started with: its argument list, a port that was free when
 * tested, and an environment filtered name by name. Nothing here starts a process or keeps state.
 * The runner takes the port from the chooser and passes it into the arguments.
 */
#include "mobile_preview/expo_launch.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "platform/local_port.h"
#include "support/utf8_text.h"

namespace qv::mobile_preview {
namespace {

constexpr std::array<std::string_view, 5> kKeptNpmSettings = {
    "NPM_CONFIG_CACHE", "NPM_CONFIG_PREFIX", "NPM_CONFIG_REGISTRY", "NPM_CONFIG_USERCONFIG",
    "NPM_CONFIG_GLOBALCONFIG"};

bool passes_to_expo(const std::string& name) {
  // A name that is not text is judged by its ASCII letters alone.
  const std::string upper = is_valid_utf8(name) ? unicode_upper(name) : ascii_upper(name);
  if (upper == "NODE_OPTIONS" || upper.starts_with("QUORVANTEL_")) {
    return false;
  }
  // npm settings pass by exact name only: "npm_config_cache" becomes NPM_CONFIG_CACHE and is kept,
  // while "npm_config_loglevel" is not in the list and is dropped.
  if (upper.starts_with("NPM_CONFIG_")) {
    return std::find(kKeptNpmSettings.begin(), kKeptNpmSettings.end(), upper) !=
           kKeptNpmSettings.end();
  }
  return true;
}

}  // namespace

std::vector<std::string> version_probe_args() {
  return {"--version"};
}

std::vector<std::string> expo_start_args(std::uint16_t port, bool clear_cache) {
  std::vector<std::string> args{"start", "--web", "--localhost", "--port", std::to_string(port)};
  if (clear_cache) {
    args.emplace_back("--clear");
  }
  return args;
}

bool is_port_free(std::uint16_t port) {
  return platform::is_local_port_free(port);
}

Result<std::uint16_t> choose_expo_port(std::optional<std::uint16_t> preferred) {
  if (preferred && (*preferred < kExpoFirstPort || *preferred > kExpoLastPort)) {
    return err(fmt::format("preferred port {} is outside the allowed expo range {}-{}", *preferred,
                           kExpoFirstPort, kExpoLastPort));
  }
  // Without a preference the first port stands in for it. When a preferred 19010 is busy, the
  // search below begins at 19006, not at 19011.
  if (is_port_free(preferred.value_or(kExpoFirstPort))) {
    return preferred.value_or(kExpoFirstPort);
  }
  // The counter is wider than a port, so the increment could not wrap round even if the range
  // ended at 65535.
  for (std::uint32_t port = kExpoFirstPort; port <= kExpoLastPort; ++port) {
    if (is_port_free(static_cast<std::uint16_t>(port))) {
      return static_cast<std::uint16_t>(port);
    }
  }
  return err(fmt::format("no free TCP port in {}-{}", kExpoFirstPort, kExpoLastPort));
}

Environment expo_environment(const Environment& inherited) {
  Environment filtered;
  for (const auto& [name, value] : inherited) {
    if (passes_to_expo(name)) {
      filtered.emplace(name, value);
    }
  }
  return filtered;
}

}  // namespace qv::mobile_preview
