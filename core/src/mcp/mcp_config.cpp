/*
 * Decides whether a configured MCP server may be started and builds the environment for it.
 * check_launch_policy tests the server ID, the command, the trust or local approval and the names
 * of the environment variables, in that order, and returns the first error. server_environment
 * starts from a few inherited variables and adds the configured ones without testing their names,
 * so the policy check has to come first.
 */
#include "mcp/mcp_config.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/core.h>

#include "support/utf8_text.h"

namespace qv::mcp {
namespace {

// Shells and script interpreters would run whatever the arguments say, so no trust admits them.
constexpr std::array<std::string_view, 14> kRefusedInterpreters = {
    "bash",           "sh",   "zsh",      "fish",   "cmd",     "cmd.exe", "powershell",
    "powershell.exe", "pwsh", "pwsh.exe", "python", "python3", "ruby",    "perl"};
constexpr std::array<std::string_view, 7> kLaunchers = {"npx",  "npm",  "bun", "uvx",
                                                        "node", "pnpm", "yarn"};
// Runs images with access to the host: only for configurations the service vouches for.
constexpr std::string_view kTrustedOnlyLauncher = "docker";

constexpr std::array<const char*, 7> kInheritedVariables = {"PATH",   "HOME", "USER", "USERNAME",
                                                            "TMPDIR", "TMP",  "TEMP"};

constexpr std::array<std::string_view, 5> kEnvPrefixes = {"MCP_", "QUORVANTEL_MCP_", "NODE_",
                                                          "npm_config_", "UV_"};
constexpr std::array<std::string_view, 2> kEnvNames = {"GITHUB_TOKEN",
                                                       "GITHUB_PERSONAL_ACCESS_TOKEN"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_valid_server_id(std::string_view id) {
  // The test for empty is needed because all_of is true for an empty range.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool is_trusted(const McpServerConfig& config) {
  // One of the three is enough; an unset trusted counts as false.
  return config.trusted.value_or(false) || config.source == "catalog" ||
         config.source == "allowlist";
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

bool is_allowed_env_name(std::string_view name) {
  // Case matters here: MCP_PORT passes, while mcp_port and PATH do not.
  return contains(kEnvNames, name) ||
         std::any_of(kEnvPrefixes.begin(), kEnvPrefixes.end(),
                     [name](std::string_view prefix) { return name.starts_with(prefix); });
}

Result<Ok> check_command(const McpServerConfig& config, const std::string& command) {
  if (command.empty()) {
    return err("MCP command is required");
  }
  // The length 5 is spelled out because the set starts with a NUL; without it the view would end
  // there and match nothing.
  if (command.find_first_of(std::string_view("\0\n\r/\\", 5)) != std::string::npos) {
    return err("MCP command must be an allowlisted executable name, not a path");
  }
  // Compared in lower case, so NPX passes as npx. docker needs a trusted config: local approval,
  // which check_launch_policy accepts in place of trust for the other launchers, does not admit
  // it.
  const std::string lower = ascii_lower(command);
  const bool allowed =
      !contains(kRefusedInterpreters, lower) &&
      (contains(kLaunchers, lower) || (lower == kTrustedOnlyLauncher && is_trusted(config)));
  if (!allowed) {
    return err(fmt::format("MCP command is not allowlisted: {}", command));
  }
  return Ok{};
}

}  // namespace

std::string trimmed_command(const McpServerConfig& config) {
  // The policy check judges this trimmed text, so npx with blanks around it passes as npx, and a
  // command of blanks only is refused as missing.
  return std::string(trim_unicode_whitespace(config.command));
}

Result<Ok> check_launch_policy(const McpServerConfig& config) {
  if (!is_valid_server_id(config.server_id)) {
    return err("Invalid MCP server ID. Use only letters, numbers, and hyphens");
  }
  if (auto command = check_command(config, trimmed_command(config)); !command) {
    return command;
  }
  if (!is_trusted(config) && !config.local_approval_granted.value_or(false)) {
    return err("MCP server start requires trusted catalog config or explicit local approval");
  }
  for (const auto& [name, value] : config.env) {
    if (!is_allowed_env_name(name)) {
      return err(fmt::format("MCP env key \"{}\" is not allowlisted", name));
    }
  }
  return Ok{};
}

Environment server_environment(const McpServerConfig& config) {
  Environment environment;
  for (const char* name : kInheritedVariables) {
    const char* value = std::getenv(name);
    // An unset variable is left out, and so is one whose value is not valid UTF-8.
    if (value != nullptr && is_valid_utf8(value)) {
      environment.insert_or_assign(name, value);
    }
  }
  for (const auto& [name, value] : config.env) {
    // A configured value would replace an inherited one of the same name, but no name on the
    // inherited list gets past is_allowed_env_name.
    environment.insert_or_assign(name, value);
  }
  return environment;
}

}  // namespace qv::mcp
