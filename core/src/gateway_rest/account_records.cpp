/*
 * Turns the account and session answers into JSON objects for the page, with the login answer
 * embedding the user object built by the first overload.
 */
#include "gateway_rest/account_records.h"

namespace qv::gateway {

json::Value to_value(const DesktopUser& user) {
  return json::Value{{"id", user.id},     {"email", user.email}, {"name", user.name},
                     {"role", user.role}, {"plan", user.plan},   {"planCode", user.plan_code}};
}

json::Value to_value(const DesktopLoginResponse& response) {
  json::Value value{{"accessToken", response.access_token}};
  // An empty token leaves the key out altogether instead of writing null.
  if (response.refresh_token)
    value["refreshToken"] = *response.refresh_token;
  value["user"] = to_value(response.user);
  return value;
}

json::Value to_value(const DesktopRefreshResponse& response) {
  json::Value value{{"accessToken", response.access_token}};
  if (response.refresh_token)
    value["refreshToken"] = *response.refresh_token;
  return value;
}

}  // namespace qv::gateway
