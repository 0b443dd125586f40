#pragma once

// The account and session records exchanged with the gateway's sign-in and session calls and
// written back to the page. Replies are read strictly (see support/json_decoder.h); answers
// carry only the members listed here, in this order.

#include <optional>
#include <string>

#include "support/json_decoder.h"

namespace qv::gateway {

/// The signed-in account.
struct DesktopUser {
  std::string id;
  std::string email;
  std::string name;
  /// The gateway may leave it out; then the account is a plain "user".
  std::string role = "user";
  std::string plan;
  std::string plan_code;

  static constexpr std::string_view json_name = "DesktopUser";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("id", &DesktopUser::id), json::field("email", &DesktopUser::email),
        json::field("name", &DesktopUser::name),
        json::field("role", &DesktopUser::role).or_default(),
        json::field("plan", &DesktopUser::plan), json::field("planCode", &DesktopUser::plan_code));
  }
};

/// The data of the login reply.
struct LoginData {
  std::string access_token;
  std::string refresh_token;
  DesktopUser user;

  static constexpr std::string_view json_name = "LoginData";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("accessToken", &LoginData::access_token),
                           json::field("refreshToken", &LoginData::refresh_token),
                           json::field("user", &LoginData::user));
  }
};

/// The data of the OAuth status reply: all four members even while unfinished.
struct OAuthStatusData {
  bool completed = false;
  std::string access_token;
  std::string refresh_token;
  DesktopUser user;

  static constexpr std::string_view json_name = "OAuthStatusData";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("completed", &OAuthStatusData::completed),
                           json::field("accessToken", &OAuthStatusData::access_token),
                           json::field("refreshToken", &OAuthStatusData::refresh_token),
                           json::field("user", &OAuthStatusData::user));
  }
};

/// The data of the refresh reply.
struct RefreshData {
  std::string access_token;
  std::string refresh_token;

  static constexpr std::string_view json_name = "RefreshData";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("accessToken", &RefreshData::access_token),
                           json::field("refreshToken", &RefreshData::refresh_token));
  }
};

/// The answer of the sign-in commands. The refresh token stays in the keychain, so the
/// commands leave it empty and the page never sees one.
struct DesktopLoginResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  DesktopUser user;
};

/// The answer of the session refresh; the refresh token likewise stays native.
struct DesktopRefreshResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
};

json::Value to_value(const DesktopUser& user);
json::Value to_value(const DesktopLoginResponse& response);
json::Value to_value(const DesktopRefreshResponse& response);

}  // namespace qv::gateway
