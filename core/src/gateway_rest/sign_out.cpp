/*
 * Ends a session at the gateway and on this machine. auth_logout sets the sign-out mark, tells the
 * gateway, deletes the refresh token and then clears the mark. The gateway call is best effort:
 * server_logout returns nothing and logs its failures, so the local part runs regardless.
 */
#include "gateway_rest/auth.h"
#include "support/logging.h"

namespace qv::gateway {

using boost::asio::awaitable;

awaitable<void> server_logout(RestClient& rest, std::string base,
                              std::optional<std::string> access_token) {
  // Without an access token there is no session to name, so no request goes out.
  if (!access_token || access_token->empty())
    co_return;
  std::string url = base + "/api/auth/logout";
  std::optional<std::string> body = std::string("{}");
  auto reply = co_await rest.send(http::Method::Post, std::move(url), std::move(access_token),
                                  std::move(body));
  if (!reply) {
    log::warn(kAuthLogTarget, "desktop auth logout request failed", {{"error", reply.error()}});
  } else if (reply.value().status < 200 || reply.value().status > 299) {
    log::warn(kAuthLogTarget, "desktop auth logout request failed server-side",
              {{"status", reply.value().status}});
  }
}

awaitable<Result<json::Value>> auth_logout(RestClient& rest, const AuthStores& stores,
                                           LogoutArgs args) {
  if (auto allowed = check_gateway_origin(stores.origins, args.gateway_url); !allowed)
    co_return Err{std::move(allowed).error()};
  // The mark goes first: should the keychain keep the token, the mark keeps it unused.
  auto marked = stores.marker.mark();
  std::string base = base_url(args.gateway_url);
  co_await server_logout(rest, std::move(base), std::move(args.access_token));
  auto removed = stores.tokens->remove();
  if (removed) {
    // A mark left behind here does not fail the sign-out: the token is gone, and the next
    // successful sign-in clears the mark.
    if (auto cleared = stores.marker.clear(); !cleared) {
      log::warn(kAuthLogTarget,
                "desktop auth logout cleared secure session but left pending marker",
                {{"error", cleared.error()}});
    }
    co_return json::Value(nullptr);
  }
  // The sign-out fails only when both the mark and the deletion failed, because then the token
  // would still be usable. Both texts are reported.
  if (!marked)
    co_return Err{marked.error() + "; " + removed.error()};
  log::warn(kAuthLogTarget,
            "desktop auth logout fell back to pending marker after secure-store delete failure",
            {{"error", removed.error()}});
  co_return json::Value(nullptr);
}

}  // namespace qv::gateway
