/*
 * Builds the gateway URLs for listing and deleting conversations and for the usage and billing
 * bodies, sends them through RestClient, and turns the replies into JSON for the page. Listing and
 * deletion read the reply as an envelope, while usage and billing share get_json_body, which hands
 * on the parsed body as it is. A failed send or read ends the call with that step's error.
 */
#include "gateway_rest/conversations.h"

#include <fmt/core.h>

#include "support/utf8_text.h"

namespace qv::gateway {
namespace {

constexpr std::uint32_t kDefaultPageLimit = 50;
constexpr std::uint32_t kMaxPageLimit = 100;

bool is_blank(std::string_view text) {
  return trim_unicode_whitespace(text).empty();
}

// A bare JSON body as the answer, with its object keys in plain (sorted) order.
boost::asio::awaitable<Result<json::Value>> get_json_body(RestClient& rest, GatewayAuthArgs args,
                                                          std::string_view path) {
  std::string url = base_url(args.gateway_url) + std::string(path);
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(args.access_token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto body = read_json_body<nlohmann::json>(reply.value());
  if (!body)
    co_return Err{std::move(body).error()};
  co_return json::Value(std::move(body).value());
}

}  // namespace

std::uint32_t conversation_page_limit(std::optional<std::uint32_t> limit) {
  // With no limit n is 50; 0 becomes 1 and 250 becomes 100, so the query does not ask for an empty
  // or oversized page.
  const std::uint32_t n = limit.value_or(kDefaultPageLimit);
  if (n == 0)
    return 1;
  return n >= kMaxPageLimit ? kMaxPageLimit : n;
}

std::string conversations_query(const ChatConversationsArgs& args) {
  std::string query = fmt::format("page=1&limit={}", conversation_page_limit(args.limit));
  if (args.owner_surface) {
    const std::string_view surface = trim_unicode_whitespace(*args.owner_surface);
    // A surface of only whitespace is dropped as if it were absent. With no limit and a surface of
    // " web ", the query is page=1&limit=50&ownerSurface=web.
    if (!surface.empty())
      query += "&ownerSurface=" + percent_encode_component(surface);
  }
  return query;
}

boost::asio::awaitable<Result<json::Value>> chat_conversations(RestClient& rest,
                                                               ChatConversationsArgs args) {
  std::string url =
      base_url(args.gateway_url) + "/api/chat/conversations?" + conversations_query(args);
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(args.access_token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto data = read_envelope_any(reply.value());
  if (!data)
    co_return Err{std::move(data).error()};
  co_return json::Value(std::move(data).value());
}

boost::asio::awaitable<Result<json::Value>> chat_delete_conversation(
    RestClient& rest, ChatDeleteConversationArgs args) {
  // The id is encoded because a raw slash or question mark in it would change which path the
  // DELETE addresses.
  std::string url = base_url(args.gateway_url) + "/api/chat/conversations/" +
                    percent_encode_component(args.conversation_id);
  auto reply =
      co_await rest.send(http::Method::Delete, std::move(url), std::move(args.access_token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  // A 2xx without a body (204 No Content) is the usual answer to a deletion.
  const bool empty_success =
      detail::is_success_status(reply.value().status) && is_blank(reply.value().text);
  // Both conditions matter: a blank body with a failing status, or a 2xx that carries text, still
  // goes to read_envelope_ok, whose error then becomes the answer.
  if (!empty_success) {
    auto ok = read_envelope_ok(reply.value());
    if (!ok)
      co_return Err{std::move(ok).error()};
  }
  co_return json::Value(nullptr);
}

boost::asio::awaitable<Result<json::Value>> usage_summary(RestClient& rest, GatewayAuthArgs args) {
  co_return co_await get_json_body(rest, std::move(args), "/api/usage/summary");
}

boost::asio::awaitable<Result<json::Value>> billing_portal(RestClient& rest, GatewayAuthArgs args) {
  co_return co_await get_json_body(rest, std::move(args), "/api/billing/portal");
}

}  // namespace qv::gateway
