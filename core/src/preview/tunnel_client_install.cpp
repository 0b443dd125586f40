#include "preview/tunnel_client_install.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include "platform/http_client.h"
#include "platform/process.h"
#include "support/atomic_file.h"
#include "support/fd_write.h"
#include "support/os_error.h"
#include "support/run_blocking.h"
#include "support/sha256.h"
#include "support/unique_fd.h"

namespace qv::preview {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

constexpr const char* kClientName = "cloudflared";
constexpr const char* kArchiveName = "cloudflared.tgz";
constexpr mode_t kClientMode = 0755;
// Far above the client's size (tens of MiB), yet a bound on what a broken peer can send.
constexpr std::size_t kMaxDownloadBytes = std::size_t{256} * 1024 * 1024;
// The download has no overall limit (a slow line may need long); a silent one fails.
constexpr std::chrono::seconds kDownloadStall{60};

bool is_archive(const std::string& url) {
  return url.ends_with(".tgz");
}

std::string error_text(const std::error_code& error) {
  return os_error_text(error);
}

// Writes bytes as the client under its name in folder: filled under a temporary name, made
// executable and flushed before the rename, so no partial client is ever there to run.
Result<Ok> place_client(const fs::path& folder, std::string_view bytes, const char* name,
                        mode_t mode) {
  const UniqueFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) {
    return err(last_os_error_text());
  }
  auto written = write_file_at(
      dir.get(), name, [bytes](int fd) { return write_all(fd, bytes); },
      NewFileOptions{mode, true});
  if (!written) {
    return err(error_text(written.error()));
  }
  return Ok{};
}

// The unpacked client, read back: a regular file, never through a link.
Result<std::string> read_unpacked_client(const fs::path& folder) {
  const UniqueFd file(::open((folder / kClientName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0) {
    return err(last_os_error_text());
  }
  if (!S_ISREG(info.st_mode)) {
    return err(error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read_now = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (read_now <= 0) {
      return err(read_now == 0 ? "the unpacked client ended early" : last_os_error_text());
    }
    got += static_cast<std::size_t>(read_now);
  }
  return bytes;
}

// Unpacks the archive into a fresh hidden folder beside it, moves the client from there into
// place and removes the folder; the archive is removed only after a good unpack.
Result<Ok> unpack_client(const fs::path& folder) {
  std::string staging_template = (folder / ".cloudflared-unpack-XXXXXX").string();
  if (::mkdtemp(staging_template.data()) == nullptr) {
    return err(last_os_error_text());
  }
  const fs::path staging(staging_template);
  const auto finish = [&staging](Result<Ok> outcome) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return outcome;
  };
  ProcessOptions tar;
  tar.program = "tar";
  tar.args = {"-xzf", (folder / kArchiveName).string(), "-C", staging.string()};
  tar.environment = inherited_environment();
  auto ran = run_to_completion(tar);
  if (!ran) {
    return finish(err(error_text(ran.error())));
  }
  if (!ran.value().status.success()) {
    return finish(err("Failed to extract cloudflared archive"));
  }
  auto client = read_unpacked_client(staging);
  if (!client) {
    return finish(Err{std::move(client).error()});
  }
  auto placed = place_client(folder, client.value(), kClientName, kClientMode);
  if (placed) {
    std::error_code ignored;
    fs::remove(folder / kArchiveName, ignored);
  }
  return finish(std::move(placed));
}

// Everything after a verified download, as one job on the blocking pool.
Result<Ok> write_release(const fs::path& folder, const std::string& body, bool archive) {
  if (!archive) {
    return place_client(folder, body, kClientName, kClientMode);
  }
  if (auto written = place_client(folder, body, kArchiveName, 0644); !written) {
    return written;
  }
  return unpack_client(folder);
}

asio::awaitable<Result<std::string>> download(std::string url, asio::any_io_executor blocking) {
  auto client = http::make_client(blocking);
  http::Request request;
  request.url = std::move(url);
  http::Options options;
  options.connect_timeout = kDownloadStall;
  options.total_timeout = std::chrono::milliseconds(0);
  options.stall_timeout = kDownloadStall;
  options.max_body_bytes = kMaxDownloadBytes;
  auto outcome = co_await client->send(std::move(request), std::move(options));
  if (!outcome) {
    co_return err(std::move(outcome).error().text);
  }
  const long status = outcome.value().status;
  if (status < 200 || status > 299) {
    co_return err(fmt::format("cloudflared download failed with {}", http::status_text(status)));
  }
  co_return std::move(outcome).value().body;
}

// Anything at all at the path counts: a file there is never checked or replaced.
asio::awaitable<bool> anything_at(fs::path path, asio::any_io_executor blocking) {
  auto look = [path = std::move(path)] {
    std::error_code error;
    return fs::status(path, error).type() != fs::file_type::not_found && !error;
  };
  co_return co_await run_blocking(blocking, look);
}

}  // namespace

fs::path tunnel_client_path(const fs::path& home) {
  return home / ".quorvantel" / "bin" / kClientName;
}

TunnelClientInstaller::TunnelClientInstaller(TunnelClientReleases releases,
                                             std::string platform_key, HomeFolder home)
    : m_releases(std::move(releases)),
      m_platform_key(std::move(platform_key)),
      m_home(std::move(home)) {}

asio::awaitable<Result<fs::path>> TunnelClientInstaller::ensure(asio::any_io_executor blocking) {
  const auto home = m_home();
  if (!home) {
    co_return err("Could not locate home directory");
  }
  const fs::path client = tunnel_client_path(*home);
  if (co_await anything_at(client, blocking)) {
    co_return client;
  }
  auto held = co_await m_one_install.lock();
  // An install that ran while this one waited has put the client in place.
  if (co_await anything_at(client, blocking)) {
    co_return client;
  }
  auto installed = co_await install(client, blocking);
  if (!installed) {
    co_return Err{std::move(installed).error()};
  }
  co_return client;
}

asio::awaitable<Result<Ok>> TunnelClientInstaller::install(const fs::path& client,
                                                           asio::any_io_executor blocking) {
  const auto release = m_releases.find(m_platform_key);
  if (release == m_releases.end()) {
    co_return err(fmt::format("Unsupported platform for cloudflared: {}", m_platform_key));
  }
  if (!release->second.sha256) {
    co_return err(fmt::format("Missing cloudflared checksum for platform: {}", m_platform_key));
  }
  auto make_folder = [folder = client.parent_path()]() -> std::optional<std::string> {
    std::error_code error;
    fs::create_directories(folder, error);
    return error ? std::optional<std::string>(os_error_text(error)) : std::nullopt;
  };
  if (auto failed = co_await run_blocking(blocking, make_folder)) {
    co_return err(std::move(*failed));
  }
  auto body = co_await download(release->second.url, blocking);
  if (!body) {
    co_return Err{std::move(body).error()};
  }
  const std::string digest = sha256_hex(body.value());
  if (digest != *release->second.sha256) {
    co_return err(fmt::format("cloudflared checksum mismatch: expected {}, got {}",
                              *release->second.sha256, digest));
  }
  auto write = [folder = client.parent_path(), bytes = std::move(body).value(),
                archive = is_archive(release->second.url)] {
    return std::optional<Result<Ok>>(write_release(folder, bytes, archive));
  };
  co_return std::move(*co_await run_blocking(blocking, write));
}

}  // namespace qv::preview
