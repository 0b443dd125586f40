#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "common/announcing_child.h"
#include "common/hang_guard.h"
#include "common/temp_dir.h"

namespace qv::testing {

/// A throw-away certificate authority and server certificates signed by it, made with the
/// openssl tool: one for 127.0.0.1 and localhost, one for another host name.
class TestCertificates {
 public:
  TestCertificates();

  std::filesystem::path ca_file() const { return m_dir / "ca.pem"; }
  std::filesystem::path server_cert() const { return m_dir / "server.pem"; }
  std::filesystem::path server_key() const { return m_dir / "server.key"; }
  std::filesystem::path wrong_host_cert() const { return m_dir / "wrong.pem"; }
  std::filesystem::path wrong_host_key() const { return m_dir / "wrong.key"; }

 private:
  void issue(const std::string& name, const std::string& alt_names) const;

  TempDir m_dir;
};

/// The fake gateway (tools/fake-gateway, built) running as a child process, scripted through
/// its control API. Stopped with the object; it also stops when this process dies. Throws when
/// it cannot be started (not built, no node, no announcement).
class FakeGateway {
 public:
  struct Tls {
    std::filesystem::path cert;
    std::filesystem::path key;
    /// The authority the control requests trust.
    std::filesystem::path ca;
  };

  explicit FakeGateway(std::optional<Tls> tls = std::nullopt);
  ~FakeGateway();
  FakeGateway(const FakeGateway&) = delete;
  FakeGateway& operator=(const FakeGateway&) = delete;

  /// "http://127.0.0.1:PORT" (https with Tls).
  const std::string& http_url() const { return m_http_url; }
  const std::string& ws_url() const { return m_ws_url; }
  int port() const { return m_port; }

  /// One control request; throws unless it answers 2xx. Answers the parsed body.
  nlohmann::json control(std::string_view method, std::string_view name,
                         const nlohmann::json& body = nullptr) const;

  /// Sends a frame (object or text) to every open connection, repeat times.
  void send(const nlohmann::json& frame, int repeat = 1) const;
  /// Every frame received so far.
  nlohmann::json frames() const { return control("GET", "frames"); }
  /// Waits until the recorded frames satisfy accepts; answers them, or throws after timeout.
  nlohmann::json wait_for_frames(const std::function<bool(const nlohmann::json&)>& accepts,
                                 std::chrono::milliseconds timeout = kHangGuard) const;

 private:
  std::unique_ptr<AnnouncingChild> m_process;
  int m_port = 0;
  std::string m_http_url;
  std::string m_ws_url;
  std::optional<std::filesystem::path> m_ca;
};

}  // namespace qv::testing
