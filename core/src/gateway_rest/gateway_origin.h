#pragma once

// Which gateway may receive the refresh token. The page names the gateway on every call, but
// the token goes only to the gateway this build was made for: the same setting the page's own
// gateway address comes from.

#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::gateway {

struct GatewayOrigins {
  /// The configured gateway's base URL.
  std::string configured;
  /// Builds with a gateway override also accept plain http on the loopback interface, any
  /// port, where the fake gateway and developers' gateways listen.
  bool allow_loopback_http = false;
};

/// This build's setting.
GatewayOrigins configured_gateway_origins();

/// Ok when url has the configured gateway's scheme, host and port (and no user name), or is
/// loopback http where that is allowed; else the refusal text.
Result<Ok> check_gateway_origin(const GatewayOrigins& origins, std::string_view url);

}  // namespace qv::gateway
