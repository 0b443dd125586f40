/*
 * Opens new gateway sessions by password, by registration and by a finished OAuth sign-in, and
 * also requests the forgotten-password step. The three ways in meet in persist_new_session, which
 * puts the refresh token into the keychain, clears the sign-out mark and answers the access token
 * with the user. Registration opens no session itself but runs the password login afterwards with
 * the same email and password. The password request leaves the stores alone and answers null.
 */
#include "gateway_rest/account_records.h"
#include "gateway_rest/auth.h"

// g++ 12 at -O2 reports the destruction of the coroutine frames below that await
// persist_new_session as a mismatched operator delete; both sides are Asio's own frame
// allocator, so the warning is a false positive of that compiler.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace qv::gateway {
namespace {

using boost::asio::awaitable;

constexpr std::string_view kDeviceName = "Quorvantel Desktop";
// The gateway knows a fixed set of sources; this is the desktop app's.
constexpr std::string_view kRegistrationSource = "desktop-macos";

// Keeps the new refresh token and answers the session without it. A token the keychain
// refuses ends the new gateway session again, so no session is left that nobody can refresh.
awaitable<Result<json::Value>> persist_new_session(RestClient& rest, const AuthStores& stores,
                                                   std::string base, std::string access_token,
                                                   std::string refresh_token, DesktopUser user) {
  // The store comes before the answer, so a caller that receives the session can count on its
  // refresh token being in the keychain.
  auto stored = stores.tokens->store(refresh_token);
  if (!stored) {
    // server_logout only logs its own trouble, so the caller still gets the keychain's error,
    // which is the cause.
    co_await server_logout(rest, std::move(base), std::move(access_token));
    co_return Err{std::move(stored).error()};
  }
  // Cleared only once the new token has replaced the old one. Cleared earlier, a failed store
  // would leave the token of a pending sign-out readable for the next silent refresh.
  if (auto cleared = stores.marker.clear(); !cleared)
    co_return Err{std::move(cleared).error()};
  co_return to_value(DesktopLoginResponse{std::move(access_token), std::nullopt, std::move(user)});
}

// The strings are taken by value so that they live in the coroutine frame across each co_await.
// rest and stores are references and must outlive the whole call.
awaitable<Result<json::Value>> perform_login(RestClient& rest, const AuthStores& stores,
                                             std::string base, std::string email,
                                             std::string password) {
  std::string url = base + "/api/auth/login";
  std::optional<std::string> body = json::Value{
      {"email", std::move(email)},
      {"password", std::move(password)},
      {"deviceName", kDeviceName}}.dump();
  auto reply =
      co_await rest.send(http::Method::Post, std::move(url), std::nullopt, std::move(body));
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto login = read_envelope_data<LoginData>(reply.value());
  if (!login)
    co_return Err{std::move(login).error()};
  LoginData data = std::move(login).value();
  co_return co_await persist_new_session(rest, stores, std::move(base),
                                         std::move(data.access_token),
                                         std::move(data.refresh_token), std::move(data.user));
}

// Moves the fields out of args, except the email, which auth_register still needs for the login
// that follows.
json::Value registration_body(RegisterArgs& args) {
  json::Value body{{"email", args.email},
                   {"password", std::move(args.password)},
                   {"name", std::move(args.name)},
                   {"phoneNumber", std::move(args.phone_number)},
                   {"countryCode", std::move(args.country_code)}};
  // Without a language the key is left out altogether rather than sent as null.
  if (args.language)
    body["language"] = std::move(*args.language);
  body["termsAccepted"] = args.terms_accepted;
  body["source"] = kRegistrationSource;
  return body;
}

}  // namespace

awaitable<Result<json::Value>> auth_login(RestClient& rest, const AuthStores& stores,
                                          LoginArgs args) {
  std::string base = base_url(args.gateway_url);
  co_return co_await perform_login(rest, stores, std::move(base), std::move(args.email),
                                   std::move(args.password));
}

awaitable<Result<json::Value>> auth_register(RestClient& rest, const AuthStores& stores,
                                             RegisterArgs args) {
  std::string base = base_url(args.gateway_url);
  std::string url = base + "/api/auth/register";
  // The password is kept for the sign-in that follows.
  std::string password = args.password;
  // From here on args.password is moved from, so the copy above must be taken first.
  std::optional<std::string> body = registration_body(args).dump();
  auto reply =
      co_await rest.send(http::Method::Post, std::move(url), std::nullopt, std::move(body));
  if (!reply)
    co_return Err{std::move(reply).error()};
  // The data itself is not used, but the reply must carry some: a success envelope without data
  // stops here with the shape text, before any login is tried.
  if (auto registered = read_envelope_any(reply.value()); !registered)
    co_return Err{std::move(registered).error()};
  // If this login fails, the caller gets the login's error although the gateway has accepted the
  // registration; nothing here undoes it.
  co_return co_await perform_login(rest, stores, std::move(base), std::move(args.email),
                                   std::move(password));
}

awaitable<Result<json::Value>> auth_forgot_password(RestClient& rest, ForgotPasswordArgs args) {
  std::string url = base_url(args.gateway_url) + "/api/auth/forgot-password";
  std::optional<std::string> body = json::Value{{"email", std::move(args.email)}}.dump();
  auto reply =
      co_await rest.send(http::Method::Post, std::move(url), std::nullopt, std::move(body));
  if (!reply)
    co_return Err{std::move(reply).error()};
  // Only the 2xx status and the success flag count here, so an envelope without data is accepted.
  if (auto accepted = read_envelope_ok(reply.value()); !accepted)
    co_return Err{std::move(accepted).error()};
  co_return json::Value(nullptr);
}

awaitable<Result<json::Value>> auth_oauth_complete(RestClient& rest, const AuthStores& stores,
                                                   OAuthCompleteArgs args) {
  std::string base = base_url(args.gateway_url);
  // Each value is encoded so that its own characters cannot split the query: a state of "a&b" is
  // sent as "a%26b" and does not start a new parameter.
  std::string url = base + "/api/auth/oauth/status?state=" + percent_encode_component(args.state) +
                    "&provider=" + percent_encode_component(args.provider) +
                    "&pollingToken=" + percent_encode_component(args.polling_token);
  auto reply = co_await rest.send(http::Method::Get, std::move(url), std::nullopt);
  if (!reply)
    co_return Err{std::move(reply).error()};
  auto status = read_envelope_data<OAuthStatusData>(reply.value());
  if (!status)
    co_return Err{std::move(status).error()};
  OAuthStatusData data = std::move(status).value();
  // Each call asks the gateway once. A sign-in still under way is answered as an error, with
  // nothing stored, so waiting and asking again is up to the caller.
  if (!data.completed)
    co_return Err{std::string("OAuth not completed")};
  co_return co_await persist_new_session(rest, stores, std::move(base),
                                         std::move(data.access_token),
                                         std::move(data.refresh_token), std::move(data.user));
}

}  // namespace qv::gateway
