#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::preview {

/// The public quick-tunnel address in a line of the tunnel client's output: the first
/// "https://<label>.trycloudflare.com" (label of a-z, 0-9 and "-"), address only. The service's
/// own "api" host, which the client prints when it fails to request a tunnel, is no tunnel.
std::optional<std::string> find_tunnel_url(std::string_view line);

}  // namespace qv::preview
