#pragma once

// The conversation list, conversation deletion, usage summary and billing portal calls.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "gateway_rest/rest_client.h"

namespace qv::gateway {

struct ChatConversationsArgs {
  std::string gateway_url;
  std::string access_token;
  std::optional<std::uint32_t> limit;
  std::optional<std::string> owner_surface;

  static constexpr std::string_view json_name = "ChatConversationsArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &ChatConversationsArgs::gateway_url),
                           json::field("accessToken", &ChatConversationsArgs::access_token),
                           json::field("limit", &ChatConversationsArgs::limit),
                           json::field("ownerSurface", &ChatConversationsArgs::owner_surface));
  }
};

struct ChatDeleteConversationArgs {
  std::string gateway_url;
  std::string access_token;
  std::string conversation_id;

  static constexpr std::string_view json_name = "ChatDeleteConversationArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("gatewayUrl", &ChatDeleteConversationArgs::gateway_url),
        json::field("accessToken", &ChatDeleteConversationArgs::access_token),
        json::field("conversationId", &ChatDeleteConversationArgs::conversation_id));
  }
};

/// The page size asked for: 50 when not given, else clamped to 1..100.
std::uint32_t conversation_page_limit(std::optional<std::uint32_t> limit);

/// "page=1&limit=n", then "&ownerSurface=..." when the trimmed owner surface is not empty.
std::string conversations_query(const ChatConversationsArgs& args);

/// One page of the user's conversations: the envelope's data, unchanged.
boost::asio::awaitable<Result<json::Value>> chat_conversations(RestClient& rest,
                                                               ChatConversationsArgs args);

/// Deletes a conversation; answers null.
boost::asio::awaitable<Result<json::Value>> chat_delete_conversation(
    RestClient& rest, ChatDeleteConversationArgs args);

/// The usage summary body, unchanged (an envelope or the bare summary).
boost::asio::awaitable<Result<json::Value>> usage_summary(RestClient& rest, GatewayAuthArgs args);

/// The billing portal body, unchanged (an envelope or the bare object with the url).
boost::asio::awaitable<Result<json::Value>> billing_portal(RestClient& rest, GatewayAuthArgs args);

}  // namespace qv::gateway
