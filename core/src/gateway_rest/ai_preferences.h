#pragma once

// The user's AI preferences kept by the gateway: provider, model and usage mode.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>

#include "gateway_rest/rest_client.h"

namespace qv::gateway {

/// Every member may be absent; values pass unchecked ("SAAS", "BYOK" or anything else).
struct DesktopAIPreferences {
  std::optional<std::string> ai_provider;
  std::optional<std::string> ai_model;
  std::optional<std::string> usage_mode;

  static constexpr std::string_view json_name = "DesktopAIPreferences";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("aiProvider", &DesktopAIPreferences::ai_provider),
                           json::field("aiModel", &DesktopAIPreferences::ai_model),
                           json::field("usageMode", &DesktopAIPreferences::usage_mode));
  }
};

/// The present members only, in declared order ({} when none is).
json::Value to_value(const DesktopAIPreferences& preferences);

struct UpdateModelSelectionArgs {
  std::string gateway_url;
  std::string access_token;
  std::string provider;
  std::string model;

  static constexpr std::string_view json_name = "UpdateModelSelectionArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &UpdateModelSelectionArgs::gateway_url),
                           json::field("accessToken", &UpdateModelSelectionArgs::access_token),
                           json::field("provider", &UpdateModelSelectionArgs::provider),
                           json::field("model", &UpdateModelSelectionArgs::model));
  }
};

struct UpdateUsageModeArgs {
  std::string gateway_url;
  std::string access_token;
  std::string usage_mode;

  static constexpr std::string_view json_name = "UpdateUsageModeArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &UpdateUsageModeArgs::gateway_url),
                           json::field("accessToken", &UpdateUsageModeArgs::access_token),
                           json::field("usageMode", &UpdateUsageModeArgs::usage_mode));
  }
};

/// The preferences as the gateway holds them now.
boost::asio::awaitable<Result<DesktopAIPreferences>> fetch_ai_preferences(RestClient& rest,
                                                                          std::string base,
                                                                          std::string token);

/// fetch_ai_preferences, written for the page.
boost::asio::awaitable<Result<json::Value>> ai_preferences(RestClient& rest, GatewayAuthArgs args);

/// Stores provider and model, then answers the preferences read back.
boost::asio::awaitable<Result<json::Value>> update_model_selection(RestClient& rest,
                                                                   UpdateModelSelectionArgs args);

/// Stores the usage mode; answers null.
boost::asio::awaitable<Result<json::Value>> update_usage_mode(RestClient& rest,
                                                              UpdateUsageModeArgs args);

}  // namespace qv::gateway
