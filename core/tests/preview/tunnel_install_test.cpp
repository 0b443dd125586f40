// The tunnel client's install from a local release server, with digests computed here.

#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/async_run.h"
#include "common/http_test_server.h"
#include "common/temp_dir.h"
#include "platform/process.h"
#include "preview/tunnel_client_install.h"
#include "support/sha256.h"

namespace qv::preview {
namespace {

namespace fs = std::filesystem;
using testing::file_contents;
using testing::HttpTestServer;

constexpr const char* kPlatform = "linux-x86_64";
const std::string kClientBytes = "#!/bin/sh\necho fake tunnel client\n";

// A gzip-compressed tar holding one member, made with the real tar.
std::string tgz_holding(const std::string& member, const std::string& bytes) {
  const testing::TempDir work;
  work.write("in/" + member, bytes);
  ProcessOptions tar;
  tar.program = "tar";
  // -C enters the folder first, so the archive stores the bare member name without the "in/"
  // prefix.
  tar.args = {"-czf", (work / "out.tgz").string(), "-C", (work / "in").string(), member};
  // tar is found through PATH, so the child needs our environment.
  tar.environment = inherited_environment();
  auto ran = run_to_completion(tar);
  EXPECT_TRUE(ran && ran.value().status.success());
  return file_contents(work / "out.tgz");
}

// Each test has its own home folder and release server, so the files left and the requests counted
// come from that test alone.
class TunnelInstall : public ::testing::Test {
 protected:
  // Serves bytes at path and answers an installer whose table names it with digest.
  std::shared_ptr<TunnelClientInstaller> installer(const std::string& path,
                                                   std::optional<std::string> digest,
                                                   std::string platform = kPlatform) {
    // The table is keyed by kPlatform even when another platform is passed. That mismatch is how a
    // test produces an unsupported platform.
    TunnelClientReleases releases{
        {kPlatform, TunnelClientRelease{m_server.base_url() + path, std::move(digest)}}};
    return std::make_shared<TunnelClientInstaller>(
        std::move(releases), std::move(platform),
        [home = m_home.path()] { return std::optional<fs::path>(home); });
  }

  Result<fs::path> ensure(const std::shared_ptr<TunnelClientInstaller>& installer) {
    return testing::run_task(m_runtime, installer->ensure(m_runtime.blocking_executor()));
  }

  fs::path bin() const { return m_home / ".quorvantel/bin"; }
  // Counts each request the server received, whatever its path or answer.
  std::size_t downloads() const { return m_server.received().size(); }

  Runtime m_runtime;
  testing::TempDir m_home;
  HttpTestServer m_server;
};

TEST_F(TunnelInstall, BareReleaseBecomesTheExecutableClient) {
  m_server.route("GET", "/cloudflared-linux-amd64", {200, kClientBytes});
  auto installed = ensure(installer("/cloudflared-linux-amd64", sha256_hex(kClientBytes)));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(installed.value(), bin() / "cloudflared");
  EXPECT_EQ(file_contents(installed.value()), kClientBytes);
  struct stat info {};
  ASSERT_EQ(::stat(installed.value().c_str(), &info), 0);
  // The mask drops the file type and keeps the permission and special bits, so a setuid bit would
  // fail the check too.
  EXPECT_EQ(info.st_mode & 07777, 0755U);
  // Nothing but the client may remain, so a leftover download would show up here.
  EXPECT_EQ(testing::entry_names(bin()), (std::set<std::string>{"cloudflared"}));
}

TEST_F(TunnelInstall, ArchiveReleaseIsUnpackedAndRemoved) {
  // The digest covers the archive as served, not the client inside it. The platform is still the
  // Linux one, so the .tgz ending of the address is what leads to unpacking.
  const std::string archive = tgz_holding("cloudflared", kClientBytes);
  m_server.route("GET", "/cloudflared-darwin-arm64.tgz", {200, archive});
  auto installed = ensure(installer("/cloudflared-darwin-arm64.tgz", sha256_hex(archive)));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(file_contents(installed.value()), kClientBytes);
  struct stat info {};
  ASSERT_EQ(::stat(installed.value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755U);
  EXPECT_EQ(testing::entry_names(bin()), (std::set<std::string>{"cloudflared"}));
}

TEST_F(TunnelInstall, FailuresWriteNoClient) {
  const std::string broken = "not gzip at all";
  const std::string without_client = tgz_holding("README", "no client here");
  m_server.route("GET", "/bare", {200, kClientBytes});
  m_server.route("GET", "/broken.tgz", {200, broken});
  m_server.route("GET", "/empty.tgz", {200, without_client});
  // It has the length of a SHA-256 in hex, so the row fails on the comparison and not on the
  // digest's form.
  const std::string wrong = std::string(64, '0');
  struct Case {
    std::string path;
    std::optional<std::string> digest;
    std::string error;
    // What is left in the bin folder afterwards. A failed download or checksum leaves nothing,
    // while a failure after the checksum leaves the archive.
    std::set<std::string> left;
  };
  // Both archive rows carry the matching digest, so they get past the checksum. One then fails in
  // unpacking; the other unpacks but holds no client, so the error is that of a missing file.
  const Case cases[] = {
      {"/missing", sha256_hex(kClientBytes), "cloudflared download failed with 404 Not Found", {}},
      {"/bare",
       wrong,
       "cloudflared checksum mismatch: expected " + wrong + ", got " + sha256_hex(kClientBytes),
       {}},
      {"/broken.tgz",
       sha256_hex(broken),
       "Failed to extract cloudflared archive",
       {"cloudflared.tgz"}},
      {"/empty.tgz",
       sha256_hex(without_client),
       "No such file or directory (os error 2)",
       {"cloudflared.tgz"}},
      {"/bare", std::nullopt, "Missing cloudflared checksum for platform: linux-x86_64", {}},
  };
  for (const auto& c : cases) {
    auto installed = ensure(installer(c.path, c.digest));
    ASSERT_FALSE(installed) << c.path;
    EXPECT_EQ(installed.error(), c.error) << c.path;
    // The folder may not have been created at all, which counts the same as an empty one.
    EXPECT_EQ(fs::exists(bin()) ? testing::entry_names(bin()) : std::set<std::string>{}, c.left)
        << c.path;
    // Clears what the row left, since an archive from one row would otherwise appear in the next.
    fs::remove_all(m_home / ".quorvantel");
  }
  // An unknown platform is refused before any folder is made.
  auto other = ensure(installer("/bare", sha256_hex(kClientBytes), "linux-riscv64"));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "Unsupported platform for cloudflared: linux-riscv64");
  EXPECT_FALSE(fs::exists(m_home / ".quorvantel"));
}

TEST_F(TunnelInstall, WhateverIsInPlaceIsUsedWithoutDownload) {
  // A directory under the client's name shows that existence alone decides: neither type nor
  // digest is checked. No route is set up either, so an attempted download would fail.
  fs::create_directories(bin() / "cloudflared");
  auto installed = ensure(installer("/bare", sha256_hex(kClientBytes)));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(fs::is_directory(installed.value()));
  EXPECT_EQ(downloads(), 0U);
}

TEST_F(TunnelInstall, TwoStartsInstallOnce) {
  HttpTestServer::Reply slow(200, kClientBytes);
  // The delay keeps the first download under way while the second start arrives. Both go through
  // one shared installer, and the single request shows that the second start did not fetch again.
  slow.delay = std::chrono::milliseconds(200);
  m_server.route("GET", "/bare", slow);
  const auto shared = installer("/bare", sha256_hex(kClientBytes));
  auto first = testing::spawn_task(m_runtime, shared->ensure(m_runtime.blocking_executor()));
  auto second = testing::spawn_task(m_runtime, shared->ensure(m_runtime.blocking_executor()));
  ASSERT_TRUE(*first.get());
  ASSERT_TRUE(*second.get());
  EXPECT_EQ(downloads(), 1U);
}

TEST_F(TunnelInstall, NoHomeFolder) {
  // The release table is empty as well, yet the home folder is what gets reported, so it is looked
  // up before the platform.
  TunnelClientInstaller homeless({}, kPlatform, [] { return std::optional<fs::path>(); });
  auto installed = testing::run_task(m_runtime, homeless.ensure(m_runtime.blocking_executor()));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "Could not locate home directory");
}

TEST(TunnelClientReleases, EveryPlatformOfTheReleaseIsNamed) {
  const auto releases = default_tunnel_client_releases();
  EXPECT_EQ(releases.size(), 5U);
  // at() throws for a missing key, so a renamed platform fails the test too. Linux names a bare
  // executable and macOS an archive, the two forms installed above.
  EXPECT_TRUE(releases.at("linux-x86_64").url.ends_with("/2026.3.0/cloudflared-linux-amd64"));
  EXPECT_TRUE(releases.at("macos-aarch64").url.ends_with("/cloudflared-darwin-arm64.tgz"));
  for (const auto& [platform, release] : releases) {
    EXPECT_TRUE(release.url.starts_with("https://")) << platform;
  }
}

}  // namespace
}  // namespace qv::preview
