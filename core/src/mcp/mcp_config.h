#pragma once

// What an MCP server is started from, and the policy that decides whether it may run at all.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "support/json_decoder.h"
#include "support/result.h"

namespace qv::mcp {

/// One server's configuration, as the page passes it.
struct McpServerConfig {
  std::string server_id;
  std::string command;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::optional<std::string> source;
  std::optional<bool> trusted;
  std::optional<bool> local_approval_granted;

  static constexpr std::string_view json_name = "McpServerConfig";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("serverId", &McpServerConfig::server_id),
        json::field("command", &McpServerConfig::command),
        json::field("args", &McpServerConfig::args).or_default(),
        json::field("env", &McpServerConfig::env).or_default(),
        json::field("source", &McpServerConfig::source),
        json::field("trusted", &McpServerConfig::trusted),
        json::field("localApprovalGranted", &McpServerConfig::local_approval_granted));
  }
};

/// The command as it is run: white space trimmed at both ends.
std::string trimmed_command(const McpServerConfig& config);

/// Ok when the configuration may be started; otherwise the refusal text. Nothing is started or
/// stopped by the check.
Result<Ok> check_launch_policy(const McpServerConfig& config);

/// The server's whole environment: PATH, HOME, USER, USERNAME, TMPDIR, TMP and TEMP of the
/// desktop process where set and valid UTF-8, then the configuration's own variables. Nothing
/// else of the desktop process's environment reaches a server.
Environment server_environment(const McpServerConfig& config);

}  // namespace qv::mcp
