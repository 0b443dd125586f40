#pragma once

// The tunnel client (cloudflared) is not shipped with the program: the first tunnel start
// downloads the release for this platform, checks it against the digest built into the
// program before anything is written, and installs it as ~/.quorvantel/bin/cloudflared.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "support/async_rw_lock.h"
#include "support/result.h"

namespace qv::preview {

/// One platform's release file of the tunnel client.
struct TunnelClientRelease {
  std::string url;
  /// SHA-256 of the file as downloaded (of the archive where the release is a .tgz), 64
  /// lower-case hexadecimal characters; none until it has been checked against the digests the
  /// publisher lists for the release.
  std::optional<std::string> sha256;
};

/// Releases by platform key ("linux-x86_64", "macos-aarch64", ...).
using TunnelClientReleases = std::map<std::string, TunnelClientRelease, std::less<>>;

/// The release the program installs, for every platform it names. To fill in a digest, take it
/// from the checksums the publisher lists with the release, never from a file of unknown
/// origin: tunnel_client_releases.cpp says where.
TunnelClientReleases default_tunnel_client_releases();

/// The client's path under the home folder.
std::filesystem::path tunnel_client_path(const std::filesystem::path& home);

/// Installs the client when nothing is at its path, one install at a time.
class TunnelClientInstaller {
 public:
  /// The home folder is asked for on every install; tests stand in their own.
  using HomeFolder = std::function<std::optional<std::filesystem::path>()>;

  TunnelClientInstaller(TunnelClientReleases releases, std::string platform_key, HomeFolder home);

  /// The client's path, after installing it when nothing is there (whatever is there is left as
  /// it is). File work, the download and the unpacking run on blocking. The error texts are the
  /// tunnel start's rejections.
  boost::asio::awaitable<Result<std::filesystem::path>> ensure(
      boost::asio::any_io_executor blocking);

 private:
  boost::asio::awaitable<Result<Ok>> install(const std::filesystem::path& client,
                                             boost::asio::any_io_executor blocking);

  const TunnelClientReleases m_releases;
  const std::string m_platform_key;
  const HomeFolder m_home;
  // A second start waits for the first one's install and then finds the client in place.
  AsyncMutex<Ok> m_one_install;
};

}  // namespace qv::preview
