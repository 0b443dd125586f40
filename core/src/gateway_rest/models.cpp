/*
 * Fetches the model catalogue and the older provider list, reads each reply into its record and
 * writes it out again as JSON. Both calls only build a URL and hand it with the token to
 * get_record, which sends, parses and converts. The conversion runs from the outside in: the
 * to_value for a whole reply calls the one for its providers, and that calls the one for their
 * models.
 */
#include "gateway_rest/models.h"

namespace qv::gateway {
namespace {

constexpr std::string_view kDefaultClientRole = "desktop_app";

json::Value to_value(const DesktopCatalogModelEntry& model) {
  json::Value value{{"id", model.id}, {"name", model.name}};
  if (model.context_window)
    value["contextWindow"] = *model.context_window;
  if (model.default_for_provider)
    value["defaultForProvider"] = *model.default_for_provider;
  return value;
}

json::Value to_value(const DesktopCatalogProviderEntry& entry) {
  json::Value value{{"provider", entry.provider},
                    {"displayName", entry.display_name},
                    {"globallyEnabled", entry.globally_enabled},
                    {"userConfigured", entry.user_configured},
                    {"clientSupported", entry.client_supported}};
  if (entry.unavailable_reason)
    value["unavailableReason"] = *entry.unavailable_reason;
  // models refers to the array now inside value, so the loop fills it in place and a provider
  // without models still gets an empty array. Adding members to value while the reference is in
  // use could leave it dangling if the object stores its members contiguously.
  json::Value& models = value["models"] = json::Value::array();
  for (const auto& model : entry.models)
    models.push_back(to_value(model));
  return value;
}

json::Value to_value(const DesktopProviderModelEntry& model) {
  // Without the json::Value wrapper the conditional would have std::string as its type, which
  // cannot carry JSON null.
  return json::Value{{"value", model.value},
                     {"label", model.label},
                     {"category", model.category ? json::Value(*model.category) : nullptr}};
}

json::Value to_value(const DesktopProviderInfo& info) {
  // Built first and moved in below, so a provider with no models gives [] and not null.
  json::Value models = json::Value::array();
  for (const auto& model : info.models)
    models.push_back(to_value(model));
  return json::Value{{"provider", info.provider},
                     {"displayName", info.display_name},
                     {"isEnabled", info.is_enabled},
                     {"defaultModel", info.default_model},
                     {"models", std::move(models)}};
}

// GET of a bare body read as Record and written anew for the page.
template <class Record>
boost::asio::awaitable<Result<json::Value>> get_record(RestClient& rest, std::string url,
                                                       std::string token) {
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto record = read_json_body<Record>(reply.value());
  if (!record)
    co_return Err{std::move(record).error()};
  // Record decides the overload. Those for the two whole replies are defined further down, but the
  // header declares them, so the call resolves here.
  co_return to_value(record.value());
}

}  // namespace

json::Value to_value(const DesktopProviderCatalogSnapshot& snapshot) {
  json::Value providers = json::Value::array();
  for (const auto& entry : snapshot.providers)
    providers.push_back(to_value(entry));
  return json::Value{{"clientRole", snapshot.client_role},
                     {"defaultProvider", snapshot.default_provider},
                     {"defaultModel", snapshot.default_model},
                     {"providers", std::move(providers)}};
}

json::Value to_value(const DesktopProvidersResponse& response) {
  json::Value providers = json::Value::array();
  for (const auto& info : response.providers)
    providers.push_back(to_value(info));
  return json::Value{{"providers", std::move(providers)}};
}

boost::asio::awaitable<Result<json::Value>> models_catalog(RestClient& rest,
                                                           ModelsCatalogArgs args) {
  // Only an absent role falls back to the default; an empty one is kept and sent as clientRole=
  // with nothing after it.
  const std::string role = args.client_role.value_or(std::string(kDefaultClientRole));
  std::string url = base_url(args.gateway_url) +
                    "/api/models/catalog?clientRole=" + percent_encode_component(role);
  co_return co_await get_record<DesktopProviderCatalogSnapshot>(rest, std::move(url),
                                                                std::move(args.access_token));
}

boost::asio::awaitable<Result<json::Value>> models_providers(RestClient& rest,
                                                             GatewayAuthArgs args) {
  std::string url = base_url(args.gateway_url) + "/api/models/providers";
  co_return co_await get_record<DesktopProvidersResponse>(rest, std::move(url),
                                                          std::move(args.access_token));
}

}  // namespace qv::gateway
