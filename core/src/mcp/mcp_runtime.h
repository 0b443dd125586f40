#pragma once

// The running MCP servers of the process and what the MCP commands do with them: start one
// (after the launch policy), call a tool (restarting a dead server within its window), stop one.

#include <boost/asio/awaitable.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "mcp/mcp_config.h"
#include "mcp/mcp_server_handle.h"
#include "support/async_rw_lock.h"
#include "support/result.h"

namespace qv {

/// Running MCP servers by server id (MCP family). The registry's lock is held for one lookup,
/// insertion or removal at a time, never while a server is started, stopped or talked to.
struct McpRuntimeState {
  AsyncMutex<std::map<std::string, std::shared_ptr<mcp::McpServerHandle>>> servers;
  mcp::McpClientSettings settings;
};

}  // namespace qv

namespace qv::mcp {

/// Restarts allowed per server id within one window.
inline constexpr std::uint32_t kMaxRestarts = 3;
inline constexpr std::chrono::seconds kRestartWindow{600};
/// The largest tool result answered, in bytes of compact JSON.
inline constexpr std::size_t kMaxResultBytes = std::size_t{1024} * 1024;

/// Starts the server process of a configuration that passed the launch policy, with its
/// reader task on executor. Its restart window is the one given.
Result<std::shared_ptr<McpServerHandle>> mcp_spawn_server(
    const McpServerConfig& config, const McpClientSettings& settings, McpRestartWindow window,
    const boost::asio::any_io_executor& executor);

/// Removes the server of id from the registry, fails its waiting requests with "Server is being
/// stopped", and kills and reaps its process. Without such a server it does nothing.
boost::asio::awaitable<void> stop_mcp_server(McpRuntimeState& state, std::string id);

/// The start command: policy, replacing a server of the same id, process, handshake and
/// catalogue. Answers {serverId, catalog}.
boost::asio::awaitable<Result<nlohmann::ordered_json>> mcp_start_server(McpRuntimeState& state,
                                                                        McpServerConfig config);

/// The tool-call command: answers the server's result value, unchanged.
boost::asio::awaitable<Result<Json>> mcp_execute_tool(McpRuntimeState& state, std::string server_id,
                                                      std::string tool_name, Json args);

}  // namespace qv::mcp
