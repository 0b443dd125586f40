#pragma once

// How the core talks REST to the gateway: one fresh client per call, sent once, the base URL
// and bearer token from the page on every call, and three readers that turn a reply into a
// value or one error text.

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.h"
#include "support/json_decoder.h"
#include "support/result.h"

namespace qv::gateway {

/// The user agent of every gateway call (not the application's version).
inline constexpr std::string_view user_agent = "QuorvantelDesktop/0.1.13";
/// What the page sees when the gateway could not be reached or did not answer in time.
inline constexpr std::string_view network_failed_text = "Network request failed";

/// The settings of every gateway call: the user agent, 10 s to connect, 20 s in all.
http::Options rest_options();

/// A reply that arrived whole, its body decoded as UTF-8 (invalid bytes become U+FFFD).
struct Reply {
  long status = 0;
  std::string text;
};

/// Sends gateway requests by the conventions above through an HTTP client.
class RestClient {
 public:
  explicit RestClient(http::Client& client, http::Options options = rest_options())
      : m_client(client), m_options(std::move(options)) {}

  /// Sends once. The token, when given, goes out as "Bearer <token>"; a JSON body goes out
  /// with Content-Type application/json. No whole reply: network_error_text of the failure.
  boost::asio::awaitable<Result<Reply>> send(http::Method method, std::string url,
                                             std::optional<std::string> bearer_token,
                                             std::optional<std::string> json_body = {});

 private:
  http::Client& m_client;
  http::Options m_options;
};

/// The gateway URL without its trailing slashes, to which "/api/..." paths are appended.
std::string base_url(std::string_view gateway_url);

/// Keeps ASCII letters, digits and "-._~"; every other byte becomes "%XX" (upper-case hex).
std::string percent_encode_component(std::string_view text);

/// "Network request failed" for a connection failure or a time-out, else the client's text.
std::string network_error_text(const http::Failure& failure);

/// "Unexpected response shape (HTTP {status})".
std::string shape_error(long status);
/// "HTTP {status}".
std::string status_error(long status);

/// The arguments of every authenticated call that needs nothing else.
struct GatewayAuthArgs {
  std::string gateway_url;
  std::string access_token;

  static constexpr std::string_view json_name = "GatewayAuthArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("gatewayUrl", &GatewayAuthArgs::gateway_url),
                           json::field("accessToken", &GatewayAuthArgs::access_token));
  }
};

/// The error member of an envelope.
struct ApiErrorBody {
  std::string message;

  static constexpr std::string_view json_name = "ApiErrorBody";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("message", &ApiErrorBody::message));
  }
};

/// The gateway's reply wrapper; Data is the command's record (json::Value for any value).
template <class Data>
struct ApiEnvelope {
  bool success = false;
  std::optional<Data> data;
  std::optional<ApiErrorBody> error;

  static constexpr std::string_view json_name = "ApiEnvelope";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("success", &ApiEnvelope::success),
                           json::field("data", &ApiEnvelope::data),
                           json::field("error", &ApiEnvelope::error));
  }
};

namespace detail {
bool is_success_status(long status);
/// The failure text of an envelope that is not a 2xx success: its message, else "HTTP n".
std::string envelope_failure(long status, const std::optional<ApiErrorBody>& error);

/// The envelope of a 2xx reply with success true; else the shape text when the reply is no such
/// envelope (also for data that does not fit Data), the gateway's message or "HTTP n".
template <class Data>
Result<ApiEnvelope<Data>> read_success_envelope(const Reply& reply) {
  auto envelope = json::decode_text<ApiEnvelope<Data>>(reply.text);
  if (!envelope)
    return Err{shape_error(reply.status)};
  if (!is_success_status(reply.status) || !envelope.value().success) {
    return Err{envelope_failure(reply.status, envelope.value().error)};
  }
  return envelope;
}
}  // namespace detail

/// The envelope of a reply whose data must be a Data: the data on a 2xx success, else the
/// gateway's message, "HTTP n" or the shape text (also for data that does not fit Data).
template <class Data>
Result<Data> read_envelope_data(const Reply& reply) {
  auto envelope = detail::read_success_envelope<Data>(reply);
  if (!envelope)
    return Err{std::move(envelope).error()};
  if (!envelope.value().data)
    return Err{shape_error(reply.status)};
  return std::move(*envelope.value().data);
}

/// read_envelope_data for any data value, as a plain JSON value.
Result<nlohmann::json> read_envelope_any(const Reply& reply);

/// The envelope of a reply whose data does not matter: success on a 2xx with success true.
Result<Ok> read_envelope_ok(const Reply& reply);

/// A bare JSON body read as a Body: "HTTP n" for any status outside 2xx (the body unread),
/// the shape text when it does not parse or fit.
template <class Body>
Result<Body> read_json_body(const Reply& reply) {
  if (!detail::is_success_status(reply.status))
    return Err{status_error(reply.status)};
  auto body = json::decode_text<Body>(reply.text);
  if (!body)
    return Err{shape_error(reply.status)};
  return std::move(body).value();
}

}  // namespace qv::gateway
