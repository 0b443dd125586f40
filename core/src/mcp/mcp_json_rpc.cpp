/*
 * Builds the lines sent to an MCP server and reads the ones that come back. dump() escapes line
 * feeds inside strings, so the one appended here is the only one in a line. An incoming line
 * shrinks to an id and an outcome, or to nullopt when it cannot be paired with a request.
 */
#include "mcp/mcp_json_rpc.h"

#include "support/json_decoder.h"
#include "support/utf8_text.h"

namespace qv::mcp {
namespace {

constexpr std::string_view kGenericFailure = "MCP request failed";

std::string failure_text(const Json& error) {
  if (error.is_object()) {
    const auto message = error.find("message");
    if (message != error.end() && message->is_string()) {
      return message->get<std::string>();
    }
  }
  return std::string(kGenericFailure);
}

}  // namespace

std::string request_line(std::uint64_t id, std::string_view method, const Json& params) {
  const Json request = {{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  return request.dump() + '\n';
}

std::string notification_line(std::string_view method) {
  const Json notification = {{"jsonrpc", "2.0"}, {"method", method}, {"params", Json::object()}};
  return notification.dump() + '\n';
}

std::optional<McpReply> read_reply_line(std::string_view line) {
  const std::string_view text = trim_unicode_whitespace(line);
  if (text.empty()) {
    return std::nullopt;
  }
  auto parsed = json::parse(text);
  if (!parsed || !parsed.value().is_object()) {
    return std::nullopt;
  }
  const Json message = json::to_plain(parsed.value());
  const auto id = message.find("id");
  // A string id such as "7", a negative one or a fraction is not an unsigned number, so its line
  // is skipped.
  if (id == message.end() || !id->is_number_unsigned()) {
    return std::nullopt;
  }
  McpReply reply{id->get<std::uint64_t>(), Json()};
  // error is looked up first, so a line with both members counts as a failure.
  if (const auto error = message.find("error"); error != message.end()) {
    reply.outcome = err(failure_text(*error));
  } else if (const auto result = message.find("result"); result != message.end()) {
    reply.outcome = *result;
  }
  return reply;
}

}  // namespace qv::mcp
