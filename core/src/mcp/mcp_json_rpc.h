#pragma once

// MCP's framing over a server's standard input and output: one compact JSON object per line,
// ended by a line feed. The client writes members in ascending order of their names.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::mcp {

/// A JSON value read from or written to a server. Keys sort, and a key given twice keeps its
/// last value.
using Json = nlohmann::json;

/// The line of a request: id, jsonrpc "2.0", method, params; with its line feed.
std::string request_line(std::uint64_t id, std::string_view method, const Json& params);

/// The line of a notification (no id, empty params); with its line feed.
std::string notification_line(std::string_view method);

/// A reply that answers one of the client's requests.
struct McpReply {
  std::uint64_t id = 0;
  /// The result (null when the reply had none), or the failure text of its error member.
  Result<Json> outcome;
};

/// The reply carried by one output line (without its line feed). Nothing for a line that
/// answers no request: blank, not JSON, not an object, or without a non-negative integer id
/// (notifications among them).
std::optional<McpReply> read_reply_line(std::string_view line);

}  // namespace qv::mcp
