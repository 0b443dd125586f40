/*
 * Asks the gateway for the user's stored provider keys with one GET and writes the reply anew for
 * the page. The body passes through DesktopApiKeysResponse on the way, so a reply member that
 * those records do not name goes no further.
 */
#include "gateway_rest/api_keys.h"

namespace qv::gateway {
namespace {

json::Value to_value(const DesktopApiKeyEntry& entry) {
  json::Value value{{"provider", entry.provider}};
  if (entry.masked)
    value["masked"] = *entry.masked;
  if (entry.created_at)
    value["createdAt"] = *entry.created_at;
  if (entry.updated_at)
    value["updatedAt"] = *entry.updated_at;
  return value;
}

}  // namespace

json::Value to_value(const DesktopApiKeysResponse& response) {
  // Starting from an explicit array makes an empty list come out as [] and not null.
  json::Value keys = json::Value::array();
  for (const auto& entry : response.api_keys)
    keys.push_back(to_value(entry));
  return json::Value{{"apiKeys", std::move(keys)}};
}

boost::asio::awaitable<Result<json::Value>> api_keys_list(RestClient& rest, GatewayAuthArgs args) {
  std::string url = base_url(args.gateway_url) + "/api/user/api-keys";
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(args.access_token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto keys = read_envelope_data<DesktopApiKeysResponse>(reply.value());
  if (!keys)
    co_return Err{std::move(keys).error()};
  co_return to_value(keys.value());
}

}  // namespace qv::gateway
