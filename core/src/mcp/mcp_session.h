#pragma once

// The conversation that completes a server's start: the handshake, then the catalogue of what
// it offers.

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "mcp/mcp_server_handle.h"
#include "support/result.h"

namespace qv::mcp {

/// The protocol version the client asks for.
inline constexpr std::string_view kProtocolVersion = "2024-11-05";

/// The handshake: "initialize", then the "notifications/initialized" notification. On success
/// the server's protocol version and capabilities are kept in the handle.
boost::asio::awaitable<Result<Ok>> mcp_initialize(McpServerHandle& server);

/// The server's tools, and its resources and prompts where its handshake announced them, as
/// the catalogue record the page receives. Fails only when the tool list fails.
boost::asio::awaitable<Result<nlohmann::ordered_json>> list_mcp_catalog(McpServerHandle& server);

}  // namespace qv::mcp
