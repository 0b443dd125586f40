/*
 * Speaks the opening part of the protocol with a server that has just been started. mcp_initialize
 * stores the announced version and capabilities in the handle, and list_mcp_catalog reads them
 * back to decide which optional lists to ask for, so it has to run second. A failed handshake
 * stores nothing, and the catalogue then holds tools alone.
 */
#include "mcp/mcp_session.h"

#include <string>
#include <utility>

namespace qv::mcp {
namespace {

using boost::asio::awaitable;
using nlohmann::ordered_json;

/// The array member `key` of a result, or an empty list.
Json array_member(const Json& result, const char* key) {
  if (result.is_object()) {
    const auto found = result.find(key);
    if (found != result.end() && found->is_array()) {
      return *found;
    }
  }
  return Json::array();
}

struct OptionalList {
  Json items = Json::array();
  bool supported = false;
};

// An optional feature is asked for only when announced, and any failure just leaves it out.
awaitable<OptionalList> mcp_list_request(McpServerHandle& server, std::string method,
                                         const char* key) {
  const auto handshake = server.handshake();
  // key is used twice: as the capability the server must announce and, below, as the member of the
  // reply that holds the list.
  if (!handshake || !handshake->capabilities.is_object() ||
      !handshake->capabilities.contains(key)) {
    co_return OptionalList{};
  }
  auto reply = co_await server.request(std::move(method), Json::object(),
                                       server.settings().optional_list_timeout);
  if (!reply) {
    co_return OptionalList{};
  }
  // Any reply counts as support: one without the array gives an empty list with supported true,
  // whereas a failed request gives false.
  co_return OptionalList{array_member(reply.value(), key), true};
}

}  // namespace

awaitable<Result<Ok>> mcp_initialize(McpServerHandle& server) {
  const Json params = {
      {"capabilities", Json::object()},
      {"clientInfo", {{"name", "quorvantel-desktop"}, {"version", "1.0.0"}}},
      {"protocolVersion", kProtocolVersion},
  };
  auto reply = co_await server.request("initialize", params, server.settings().initialize_timeout);
  if (!reply) {
    co_return Err{std::move(reply).error()};
  }
  const Json& result = reply.value();
  McpHandshake handshake{std::nullopt, Json::object()};
  if (result.is_object()) {
    if (const auto version = result.find("protocolVersion");
        version != result.end() && version->is_string()) {
      handshake.protocol_version = version->get<std::string>();
    }
    if (const auto capabilities = result.find("capabilities"); capabilities != result.end()) {
      // Taken over in whatever type the server sent; mcp_list_request checks that it is an object
      // before searching it.
      handshake.capabilities = *capabilities;
    }
  }
  // Stored before the notification, whose write may fail unnoticed.
  server.set_handshake(std::move(handshake));
  co_await server.notify("notifications/initialized");
  co_return Ok{};
}

awaitable<Result<ordered_json>> list_mcp_catalog(McpServerHandle& server) {
  auto tools =
      co_await server.request("tools/list", Json::object(), server.settings().tools_list_timeout);
  // The tool list is the one required part; without it there is no catalogue.
  if (!tools) {
    co_return Err{std::move(tools).error()};
  }
  // Asked one after the other, so with the default time-outs the waits for replies add up to at
  // most 30 + 5 + 5 = 40 seconds.
  auto resources = co_await mcp_list_request(server, "resources/list", "resources");
  auto prompts = co_await mcp_list_request(server, "prompts/list", "prompts");
  const auto handshake = server.handshake();
  // Stays null when there was no handshake or it named no version as a string.
  ordered_json version = nullptr;
  if (handshake && handshake->protocol_version) {
    version = *handshake->protocol_version;
  }
  ordered_json catalog = ordered_json::object();
  catalog["tools"] = array_member(tools.value(), "tools");
  catalog["resources"] = resources.items;
  catalog["prompts"] = prompts.items;
  catalog["protocolVersion"] = std::move(version);
  catalog["transport"] = "stdio";
  // tools is true because this point is reached only after tools/list was answered.
  catalog["featureSupport"] = ordered_json{
      {"tools", true}, {"resources", resources.supported}, {"prompts", prompts.supported}};
  co_return catalog;
}

}  // namespace qv::mcp
