#include "gateway_rest/gateway_origin.h"

#include <boost/url/parse.hpp>
#include <optional>

#include <fmt/core.h>

#include "support/utf8_text.h"

#ifndef QV_GATEWAY_URL
#error "QV_GATEWAY_URL must name the configured gateway"
#endif
#ifndef QV_GATEWAY_OVERRIDE
#error "QV_GATEWAY_OVERRIDE must say whether the build overrides the gateway"
#endif

namespace qv::gateway {
namespace {

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

// Strict RFC 3986 parsing: anything the HTTP client might read another way (spaces,
// backslashes, a user name) has no origin here.
std::optional<Origin> origin_of(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed || parsed->has_userinfo())
    return std::nullopt;
  // Boost.URL 1.81 reads "http://127.0.0.1.evil.example" as the address 127.0.0.1 followed by
  // the path ".evil.example", where the HTTP client sees another host: a path after an
  // authority must begin with "/".
  const auto path = parsed->encoded_path();
  if (!path.empty() && path.front() != '/')
    return std::nullopt;
  Origin origin{ascii_lower(parsed->scheme()), ascii_lower(parsed->encoded_host()), ""};
  if (origin.host.empty() || (origin.scheme != "http" && origin.scheme != "https"))
    return std::nullopt;
  origin.port = parsed->has_port() && !parsed->port().empty() ? std::string(parsed->port())
                : origin.scheme == "https"                    ? "443"
                                                              : "80";
  return origin;
}

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

GatewayOrigins configured_gateway_origins() {
  return {QV_GATEWAY_URL, QV_GATEWAY_OVERRIDE != 0};
}

Result<Ok> check_gateway_origin(const GatewayOrigins& origins, std::string_view url) {
  const auto origin = origin_of(url);
  if (origin) {
    if (origin == origin_of(origins.configured))
      return Ok{};
    if (origins.allow_loopback_http && origin->scheme == "http" && is_loopback_host(origin->host))
      return Ok{};
  }
  return Err{
      fmt::format("Refused to send the desktop session to {}: it is not the configured "
                  "gateway",
                  url)};
}

}  // namespace qv::gateway
