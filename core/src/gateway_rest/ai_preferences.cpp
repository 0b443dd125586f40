/*
 * Reads and changes a user's AI preferences at the gateway. The commands derive the base URL from
 * their arguments, send the caller's access token with each request, and end with the error of the
 * first step that fails. Changing the model stores the selection and then reads the preferences
 * back for the answer, while changing the usage mode only stores and answers null.
 */
#include "gateway_rest/ai_preferences.h"

namespace qv::gateway {
namespace {

constexpr std::string_view kPreferencesPath = "/api/user/preferences";
constexpr std::string_view kAiPreferencesPath = "/api/user/preferences/ai";

// A PUT of the preferences that must come back as an envelope with success.
boost::asio::awaitable<Result<Ok>> put_preferences(RestClient& rest, const std::string& base,
                                                   std::string token, const json::Value& body) {
  std::string url = base + std::string(kPreferencesPath);
  std::optional<std::string> text = body.dump();
  auto reply =
      co_await rest.send(http::Method::Put, std::move(url), std::move(token), std::move(text));
  if (!reply)
    co_return Err{std::move(reply).error()};
  // A reply that arrived is still judged by its envelope, so an update the gateway reports as
  // unsuccessful is an error even though send succeeded.
  co_return read_envelope_ok(reply.value());
}

}  // namespace

json::Value to_value(const DesktopAIPreferences& preferences) {
  // Starting from an explicit object makes preferences with no member set come out as {} and not
  // null. With only ai_model set to "m", the result is {"aiModel": "m"}.
  json::Value value = json::Value::object();
  if (preferences.ai_provider)
    value["aiProvider"] = *preferences.ai_provider;
  if (preferences.ai_model)
    value["aiModel"] = *preferences.ai_model;
  if (preferences.usage_mode)
    value["usageMode"] = *preferences.usage_mode;
  return value;
}

boost::asio::awaitable<Result<DesktopAIPreferences>> fetch_ai_preferences(RestClient& rest,
                                                                          std::string base,
                                                                          std::string token) {
  std::string url = base + std::string(kAiPreferencesPath);
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  co_return read_envelope_data<DesktopAIPreferences>(reply.value());
}

boost::asio::awaitable<Result<json::Value>> ai_preferences(RestClient& rest, GatewayAuthArgs args) {
  std::string base = base_url(args.gateway_url);
  auto preferences = co_await fetch_ai_preferences(rest, std::move(base), args.access_token);
  if (!preferences)
    co_return Err{std::move(preferences).error()};
  co_return to_value(preferences.value());
}

boost::asio::awaitable<Result<json::Value>> update_model_selection(RestClient& rest,
                                                                   UpdateModelSelectionArgs args) {
  // The base is kept const and the token is copied out of args, since the read after the store
  // needs both again.
  const std::string base = base_url(args.gateway_url);
  const json::Value body{{"aiProvider", args.provider}, {"aiModel", args.model}};
  // A failed store returns before the read, so old preferences are not answered as if they were
  // the new ones.
  auto stored = co_await put_preferences(rest, base, args.access_token, body);
  if (!stored)
    co_return Err{std::move(stored).error()};
  // The selection is stored at the gateway even when reading it back fails.
  auto preferences = co_await fetch_ai_preferences(rest, base, args.access_token);
  if (!preferences)
    co_return Err{std::move(preferences).error()};
  co_return to_value(preferences.value());
}

boost::asio::awaitable<Result<json::Value>> update_usage_mode(RestClient& rest,
                                                              UpdateUsageModeArgs args) {
  const std::string base = base_url(args.gateway_url);
  const json::Value body{{"usageMode", args.usage_mode}};
  auto stored = co_await put_preferences(rest, base, args.access_token, body);
  if (!stored)
    co_return Err{std::move(stored).error()};
  co_return json::Value(nullptr);
}

}  // namespace qv::gateway
