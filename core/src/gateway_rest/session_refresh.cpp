/*
 * Trades the stored refresh token for a new access token, and fetches the signed-in user for an
 * access token the caller already has. The refresh runs in a fixed order: check the origin, read
 * the token, ask the gateway, store the replacement, clear the sign-out mark. A failing step ends
 * it with that step's error, and the access token is answered only after the last one. Fetching
 * the user touches neither the keychain nor the mark.
 */
#include "gateway_rest/account_records.h"
#include "gateway_rest/auth.h"
#include "support/logging.h"
#include "support/utf8_text.h"

namespace qv::gateway {
namespace {

using boost::asio::awaitable;

constexpr std::string_view kNoStoredSession = "No stored desktop session found";

// A keychain failure that stands for a prompt the silent read may not show.
bool needs_interaction(std::string_view failure) {
  // Lower-casing lets "Interaction" and "interaction" match alike. The search covers the whole
  // text, including the words the token store puts in front.
  const std::string lower = ascii_lower(failure);
  return lower.find("-25308") != std::string::npos ||
         lower.find("interaction") != std::string::npos;
}

// The stored refresh token, read without any prompt; a pending sign-out, no item and an item
// that would need the user all count as no stored session.
Result<std::string> load_refresh_token_silently(const AuthStores& stores) {
  // The mark is read before the keychain, so a pending sign-out ends the refresh without touching
  // the token. A mark that cannot be read is an error of its own, not a missing session.
  auto marked = stores.marker.present();
  if (!marked)
    return Err{std::move(marked).error()};
  if (marked.value())
    return Err{std::string(kNoStoredSession)};
  auto loaded = stores.tokens->load();
  if (!loaded) {
    // Other keychain failures keep their text, so the caller can tell them from having no session.
    if (!needs_interaction(loaded.error()))
      return Err{std::move(loaded).error()};
    log::warn(kAuthLogTarget,
              "desktop stored session requires keychain interaction; skipping "
              "auto refresh",
              {{"error", loaded.error()}});
    return Err{std::string(kNoStoredSession)};
  }
  if (!loaded.value())
    return Err{std::string(kNoStoredSession)};
  return std::move(*loaded.value());
}

}  // namespace

awaitable<Result<json::Value>> auth_refresh(RestClient& rest, const AuthStores& stores,
                                            RefreshArgs args) {
  // Checked before the token is read, so that a refresh token is not sent to an origin the check
  // refuses.
  if (auto allowed = check_gateway_origin(stores.origins, args.gateway_url); !allowed)
    co_return Err{std::move(allowed).error()};
  auto stored = load_refresh_token_silently(stores);
  if (!stored)
    co_return Err{std::move(stored).error()};
  std::string url = base_url(args.gateway_url) + "/api/auth/refresh";
  std::optional<std::string> body = json::Value{{"refreshToken", std::move(stored).value()}}.dump();
  auto reply =
      co_await rest.send(http::Method::Post, std::move(url), std::nullopt, std::move(body));
  if (!reply)
    co_return Err{std::move(reply).error()};
  // A refused refresh token stays stored: only a sign-out forgets it.
  auto refreshed = read_envelope_data<RefreshData>(reply.value());
  if (!refreshed)
    co_return Err{std::move(refreshed).error()};
  RefreshData data = std::move(refreshed).value();
  // Replaces the token just used with the one from the reply. If that fails, the new access token
  // is dropped and the caller gets the keychain's error.
  if (auto kept = stores.tokens->store(data.refresh_token); !kept)
    co_return Err{std::move(kept).error()};
  if (auto cleared = stores.marker.clear(); !cleared)
    co_return Err{std::move(cleared).error()};
  // Only the access token is handed out; the refresh token stays in the keychain.
  co_return to_value(DesktopRefreshResponse{std::move(data.access_token), std::nullopt});
}

awaitable<Result<json::Value>> auth_me(RestClient& rest, GatewayAuthArgs args) {
  std::string url = base_url(args.gateway_url) + "/api/auth/me";
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::move(args.access_token));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto user = read_envelope_data<DesktopUser>(reply.value());
  if (!user)
    co_return Err{std::move(user).error()};
  co_return to_value(user.value());
}

}  // namespace qv::gateway
