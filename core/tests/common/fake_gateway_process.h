#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace qv::testing {

/// The fake gateway's CLI (tools/fake-gateway/dist/cli.js) run by node for one test. It stops
/// when its standard input closes, which the destructor does before reaping it.
class FakeGatewayProcess {
 public:
  /// Starts it; null with a reason in why when node or the built CLI is missing.
  static std::unique_ptr<FakeGatewayProcess> start(std::string* why);
  ~FakeGatewayProcess();
  FakeGatewayProcess(const FakeGatewayProcess&) = delete;
  FakeGatewayProcess& operator=(const FakeGatewayProcess&) = delete;

  /// "http://127.0.0.1:PORT".
  const std::string& http_url() const { return m_http_url; }

 private:
  FakeGatewayProcess() = default;

  pid_t m_pid = -1;
  int m_stdin = -1;
  std::string m_http_url;
};

}  // namespace qv::testing
