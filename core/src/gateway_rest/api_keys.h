#pragma once

// The list of provider API keys the user stored at the gateway: what the gateway shows of
// each key (a masked form and timestamps), never the key itself.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gateway_rest/rest_client.h"

namespace qv::gateway {

struct DesktopApiKeyEntry {
  std::string provider;
  std::optional<std::string> masked;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  static constexpr std::string_view json_name = "DesktopApiKeyEntry";
  static constexpr auto json_fields() {
    using T = DesktopApiKeyEntry;
    return std::make_tuple(json::field("provider", &T::provider), json::field("masked", &T::masked),
                           json::field("createdAt", &T::created_at),
                           json::field("updatedAt", &T::updated_at));
  }
};

struct DesktopApiKeysResponse {
  std::vector<DesktopApiKeyEntry> api_keys;

  static constexpr std::string_view json_name = "DesktopApiKeysResponse";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("apiKeys", &DesktopApiKeysResponse::api_keys));
  }
};

/// Absent optional members are left out.
json::Value to_value(const DesktopApiKeysResponse& response);

/// The stored keys, in the gateway's order.
boost::asio::awaitable<Result<json::Value>> api_keys_list(RestClient& rest, GatewayAuthArgs args);

}  // namespace qv::gateway
