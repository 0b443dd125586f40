#include <string_view>

#include "preview/tunnel_client_install.h"

namespace qv::preview {
namespace {

constexpr std::string_view kReleaseBase =
    "https://github.com/cloudflare/cloudflared/releases/download/2026.3.0/";

}  // namespace

// The digests come from the checksums published with release 2026.3.0 on its release page.
// This build could not reach that page, so no digest is filled in, and a platform without one
// refuses to install ("Missing cloudflared checksum for platform: ..."): nothing downloaded is
// ever run unchecked. Fill a digest in only after checking it against that list.
TunnelClientReleases default_tunnel_client_releases() {
  const auto release = [](std::string_view file) {
    return TunnelClientRelease{std::string(kReleaseBase) + std::string(file), std::nullopt};
  };
  return {
      {"macos-x86_64", release("cloudflared-darwin-amd64.tgz")},
      {"macos-aarch64", release("cloudflared-darwin-arm64.tgz")},
      {"linux-x86_64", release("cloudflared-linux-amd64")},
      {"linux-aarch64", release("cloudflared-linux-arm64")},
      {"windows-x86_64", release("cloudflared-windows-amd64.exe")},
  };
}

}  // namespace qv::preview
