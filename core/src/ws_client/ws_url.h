#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::ws {

/// Where a ws:// or wss:// URL points.
struct WsEndpoint {
  bool secure = false;
  /// The host to resolve and to verify the certificate against (an IPv6 address unbracketed).
  std::string host;
  std::string port;
  /// The Host header: the host as written, and the port when the URL gives one.
  std::string host_header;
  /// Path and query; "/" when the URL has no path.
  std::string target;
  bool host_is_address = false;
};

/// The failure's text when the URL cannot be used.
Result<WsEndpoint> parse_ws_url(std::string_view url);

}  // namespace qv::ws
