/*
 * Sends single HTTP requests to the gateway and turns each reply into a value or an error text. A
 * caller builds the URL with base_url and, for query values, percent_encode_component, awaits
 * RestClient::send and hands the Reply to one of the envelope readers. send fails only when the
 * client delivers no reply; the status is judged by the readers, so a 500 whose body is a valid
 * envelope can still yield the gateway's own message.
 */
#include "gateway_rest/rest_client.h"

#include <fmt/core.h>

#include "support/utf8_text.h"

namespace qv::gateway {

http::Options rest_options() {
  http::Options options;
  options.user_agent = std::string(user_agent);
  options.connect_timeout = std::chrono::seconds(10);
  options.total_timeout = std::chrono::seconds(20);
  return options;
}

boost::asio::awaitable<Result<Reply>> RestClient::send(http::Method method, std::string url,
                                                       std::optional<std::string> bearer_token,
                                                       std::optional<std::string> json_body) {
  http::Request request{method, std::move(url), {}, std::move(json_body)};
  if (bearer_token)
    request.headers.push_back({"Authorization", "Bearer " + *bearer_token});
  if (request.body)
    request.headers.push_back({"Content-Type", "application/json"});
  auto outcome = co_await m_client.send(std::move(request), m_options);
  if (!outcome)
    co_return Err{network_error_text(outcome.error())};
  co_return Reply{outcome.value().status, lossy_utf8(outcome.value().body)};
}

std::string base_url(std::string_view gateway_url) {
  // For "gw//" end is 1, so the first two characters remain. An empty text, or one made of slashes
  // alone, gives npos and an empty base.
  const std::size_t end = gateway_url.find_last_not_of('/');
  return std::string(end == std::string_view::npos ? "" : gateway_url.substr(0, end + 1));
}

std::string percent_encode_component(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // The cast keeps the value in 0 to 255; a negative char would index hex out of range. The
    // letter é, bytes C3 A9 in UTF-8, becomes "%C3%A9": C3 splits into 12 and 3, the digits C and
    // 3.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(hex[byte >> 4]);
      encoded.push_back(hex[byte & 0x0F]);
    }
  }
  return encoded;
}

std::string network_error_text(const http::Failure& failure) {
  if (failure.kind == http::FailureKind::Connect || failure.kind == http::FailureKind::Timeout) {
    return std::string(network_failed_text);
  }
  return failure.text;
}

std::string shape_error(long status) {
  return fmt::format("Unexpected response shape (HTTP {})", status);
}

std::string status_error(long status) {
  return fmt::format("HTTP {}", status);
}

namespace detail {

bool is_success_status(long status) {
  return status >= 200 && status <= 299;
}

std::string envelope_failure(long status, const std::optional<ApiErrorBody>& error) {
  // The status is used even when it is a 2xx: a 200 with success false and no error member gives
  // "HTTP 200".
  return error ? error->message : status_error(status);
}

}  // namespace detail

Result<nlohmann::json> read_envelope_any(const Reply& reply) {
  auto data = read_envelope_data<json::Value>(reply);
  if (!data)
    return Err{std::move(data).error()};
  return json::to_plain(data.value());
}

Result<Ok> read_envelope_ok(const Reply& reply) {
  // A missing data member is accepted here, whereas read_envelope_data answers the shape text for
  // it.
  auto envelope = detail::read_success_envelope<json::Value>(reply);
  if (!envelope)
    return Err{std::move(envelope).error()};
  return Ok{};
}

}  // namespace qv::gateway
