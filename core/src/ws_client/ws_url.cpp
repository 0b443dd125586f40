/*
 * Splits a URL into what the link needs to resolve, connect and shake hands, refusing unparsable
 * text, other schemes and an empty host before filling in defaults.
 */
#include "ws_client/ws_url.h"

#include <boost/url/parse.hpp>

#include <fmt/core.h>

namespace qv::ws {

Result<WsEndpoint> parse_ws_url(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) {
    return err(fmt::format("invalid URL: {}", parsed.error().message()));
  }
  const auto& uri = *parsed;
  WsEndpoint endpoint;
  const auto scheme = uri.scheme();
  if (scheme == "wss") {
    endpoint.secure = true;
  } else if (scheme != "ws") {
    return err(fmt::format("URL scheme not supported: {}", scheme));
  }
  endpoint.host = uri.host_address();
  if (endpoint.host.empty()) {
    return err("invalid URL: empty host");
  }
  endpoint.host_is_address = uri.host_type() == boost::urls::host_type::ipv4 ||
                             uri.host_type() == boost::urls::host_type::ipv6;
  endpoint.port = uri.has_port() && !uri.port().empty() ? std::string(uri.port())
                  : endpoint.secure                     ? "443"
                                                        : "80";
  endpoint.host_header = uri.encoded_host_and_port();
  endpoint.target = uri.encoded_path().empty() ? "/" : std::string(uri.encoded_path());
  if (uri.has_query()) {
    endpoint.target += '?';
    endpoint.target += uri.encoded_query();
  }
  return endpoint;
}

}  // namespace qv::ws
