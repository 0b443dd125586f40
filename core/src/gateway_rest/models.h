/*
 * Describes the two replies as nested records: a snapshot or response holds providers, and each
 * provider holds its models. The json_fields tables pair each member with its JSON key for
 * reading, while the to_value functions write the same keys by hand. A member added to a reply
 * record therefore has to go into both, or it is read and then lost on the way to the page.
 */
#pragma once

// The model catalogue for one client role and the older provider list. Both replies are bare
// bodies (no envelope) read into fixed records, so the page gets exactly these members.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway_rest/rest_client.h"

namespace qv::gateway {

// One model of a catalogue provider. id and name are plain strings and are written even when
// empty, unlike the two optional members.
struct DesktopCatalogModelEntry {
  std::string id;
  std::string name;
  // Optional keeps a window that was not given apart from one given as 0, which is written as 0.
  std::optional<std::uint32_t> context_window;
  // Has three states: to_value tests for presence, not truth, so an explicit false is written out.
  std::optional<bool> default_for_provider;

  static constexpr std::string_view json_name = "DesktopCatalogModelEntry";
  static constexpr auto json_fields() {
    using T = DesktopCatalogModelEntry;
    return std::make_tuple(json::field("id", &T::id), json::field("name", &T::name),
                           json::field("contextWindow", &T::context_window),
                           json::field("defaultForProvider", &T::default_for_provider));
  }
};

// One provider of the catalogue. The three flags are independent: to_value copies each as it
// stands and does not derive one from another or check them against unavailable_reason.
struct DesktopCatalogProviderEntry {
  std::string provider;
  std::string display_name;
  bool globally_enabled = false;
  bool user_configured = false;
  bool client_supported = false;
  std::optional<std::string> unavailable_reason;
  std::vector<DesktopCatalogModelEntry> models;

  static constexpr std::string_view json_name = "DesktopCatalogProviderEntry";
  static constexpr auto json_fields() {
    using T = DesktopCatalogProviderEntry;
    return std::make_tuple(json::field("provider", &T::provider),
                           json::field("displayName", &T::display_name),
                           json::field("globallyEnabled", &T::globally_enabled),
                           json::field("userConfigured", &T::user_configured),
                           json::field("clientSupported", &T::client_supported),
                           json::field("unavailableReason", &T::unavailable_reason),
                           json::field("models", &T::models));
  }
};

// The whole catalogue reply. default_provider and default_model are passed on without a check that
// they occur in providers.
struct DesktopProviderCatalogSnapshot {
  std::string client_role;
  std::string default_provider;
  std::string default_model;
  std::vector<DesktopCatalogProviderEntry> providers;

  static constexpr std::string_view json_name = "DesktopProviderCatalogSnapshot";
  static constexpr auto json_fields() {
    using T = DesktopProviderCatalogSnapshot;
    return std::make_tuple(json::field("clientRole", &T::client_role),
                           json::field("defaultProvider", &T::default_provider),
                           json::field("defaultModel", &T::default_model),
                           json::field("providers", &T::providers));
  }
};

// One model of the older list. It uses value and label where DesktopCatalogModelEntry uses id and
// name, so the two are not interchangeable.
struct DesktopProviderModelEntry {
  std::string value;
  std::string label;
  std::optional<std::string> category;

  static constexpr std::string_view json_name = "DesktopProviderModelEntry";
  static constexpr auto json_fields() {
    using T = DesktopProviderModelEntry;
    return std::make_tuple(json::field("value", &T::value), json::field("label", &T::label),
                           json::field("category", &T::category));
  }
};

// One provider of the older list, with a single enabled flag and its own default model, where the
// catalogue has three flags and one default for the whole reply.
struct DesktopProviderInfo {
  std::string provider;
  std::string display_name;
  bool is_enabled = false;
  std::string default_model;
  std::vector<DesktopProviderModelEntry> models;

  static constexpr std::string_view json_name = "DesktopProviderInfo";
  static constexpr auto json_fields() {
    using T = DesktopProviderInfo;
    return std::make_tuple(
        json::field("provider", &T::provider), json::field("displayName", &T::display_name),
        json::field("isEnabled", &T::is_enabled), json::field("defaultModel", &T::default_model),
        json::field("models", &T::models));
  }
};

// Wraps the list because the body is read as an object with a providers key, not as a bare array.
struct DesktopProvidersResponse {
  std::vector<DesktopProviderInfo> providers;

  static constexpr std::string_view json_name = "DesktopProvidersResponse";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("providers", &DesktopProvidersResponse::providers));
  }
};

/// Absent optional members are left out.
json::Value to_value(const DesktopProviderCatalogSnapshot& snapshot);
/// An absent category is written as null.
json::Value to_value(const DesktopProvidersResponse& response);

// Input of models_catalog; models_providers sends no role and so makes do with GatewayAuthArgs.
struct ModelsCatalogArgs {
  std::string gateway_url;
  std::string access_token;
  std::optional<std::string> client_role;

  static constexpr std::string_view json_name = "ModelsCatalogArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &ModelsCatalogArgs::gateway_url),
                           json::field("accessToken", &ModelsCatalogArgs::access_token),
                           json::field("clientRole", &ModelsCatalogArgs::client_role));
  }
};

/// The catalogue for the client role ("desktop_app" when none is given).
boost::asio::awaitable<Result<json::Value>> models_catalog(RestClient& rest,
                                                           ModelsCatalogArgs args);

/// The older provider list.
boost::asio::awaitable<Result<json::Value>> models_providers(RestClient& rest,
                                                             GatewayAuthArgs args);

}  // namespace qv::gateway
