#pragma once

// Sign-in, silent session refresh and sign-out against the gateway. The refresh token lives
// only in the keychain: every sign-in stores it before answering and answers without it, and
// it goes out only to the configured gateway. No password, token or e-mail address is logged.

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gateway_rest/gateway_origin.h"
#include "gateway_rest/logout_marker.h"
#include "gateway_rest/refresh_token_store.h"
#include "gateway_rest/rest_client.h"

namespace qv::gateway {

inline constexpr std::string_view kAuthLogTarget = "quorvantel_desktop::commands::auth";

/// What the session commands keep outside the process, shared by every call.
struct AuthStores {
  std::shared_ptr<RefreshTokenStore> tokens;
  LogoutMarker marker;
  GatewayOrigins origins;
};

struct LoginArgs {
  std::string gateway_url;
  std::string email;
  std::string password;

  static constexpr std::string_view json_name = "LoginArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &LoginArgs::gateway_url),
                           json::field("email", &LoginArgs::email),
                           json::field("password", &LoginArgs::password));
  }
};

struct RegisterArgs {
  std::string gateway_url;
  std::string email;
  std::string password;
  std::string name;
  std::string phone_number;
  std::string country_code;
  std::optional<std::string> language;
  bool terms_accepted = false;

  static constexpr std::string_view json_name = "RegisterArgs";
  static constexpr auto json_fields() {
    using T = RegisterArgs;
    return std::make_tuple(
        json::field("gatewayUrl", &T::gateway_url), json::field("email", &T::email),
        json::field("password", &T::password), json::field("name", &T::name),
        json::field("phoneNumber", &T::phone_number), json::field("countryCode", &T::country_code),
        json::field("language", &T::language), json::field("termsAccepted", &T::terms_accepted));
  }
};

struct ForgotPasswordArgs {
  std::string gateway_url;
  std::string email;

  static constexpr std::string_view json_name = "ForgotPasswordArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &ForgotPasswordArgs::gateway_url),
                           json::field("email", &ForgotPasswordArgs::email));
  }
};

struct OAuthCompleteArgs {
  std::string gateway_url;
  std::string state;
  std::string provider;
  std::string polling_token;

  static constexpr std::string_view json_name = "OAuthCompleteArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &OAuthCompleteArgs::gateway_url),
                           json::field("state", &OAuthCompleteArgs::state),
                           json::field("provider", &OAuthCompleteArgs::provider),
                           json::field("pollingToken", &OAuthCompleteArgs::polling_token));
  }
};

struct RefreshArgs {
  std::string gateway_url;

  static constexpr std::string_view json_name = "RefreshArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &RefreshArgs::gateway_url));
  }
};

struct LogoutArgs {
  std::string gateway_url;
  /// Missing or null: no sign-out notice goes to the gateway.
  std::optional<std::string> access_token;

  static constexpr std::string_view json_name = "LogoutArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &LogoutArgs::gateway_url),
                           json::field("accessToken", &LogoutArgs::access_token));
  }
};

/// Signs in with e-mail and password: the session without its refresh token.
boost::asio::awaitable<Result<json::Value>> auth_login(RestClient& rest, const AuthStores& stores,
                                                       LoginArgs args);
/// Creates the account, then signs in with it (a failed sign-in does not register again).
boost::asio::awaitable<Result<json::Value>> auth_register(RestClient& rest,
                                                          const AuthStores& stores,
                                                          RegisterArgs args);
/// Asks the gateway to start a password reset; null.
boost::asio::awaitable<Result<json::Value>> auth_forgot_password(RestClient& rest,
                                                                 ForgotPasswordArgs args);
/// Takes the session of a finished provider sign-in; "OAuth not completed" while unfinished.
boost::asio::awaitable<Result<json::Value>> auth_oauth_complete(RestClient& rest,
                                                                const AuthStores& stores,
                                                                OAuthCompleteArgs args);

/// Trades the stored refresh token for a new pair without ever prompting: the access token.
boost::asio::awaitable<Result<json::Value>> auth_refresh(RestClient& rest, const AuthStores& stores,
                                                         RefreshArgs args);
/// The signed-in account.
boost::asio::awaitable<Result<json::Value>> auth_me(RestClient& rest, GatewayAuthArgs args);

/// Signs out: marks the sign-out pending, tells the gateway, forgets the refresh token and
/// clears the mark once it is forgotten. Fails only when both the mark and the delete failed.
boost::asio::awaitable<Result<json::Value>> auth_logout(RestClient& rest, const AuthStores& stores,
                                                        LogoutArgs args);

/// Best effort: tells the gateway the session of access_token ends (nothing for no token or an
/// empty one); failures are only logged.
boost::asio::awaitable<void> server_logout(RestClient& rest, std::string base,
                                           std::optional<std::string> access_token);

}  // namespace qv::gateway
