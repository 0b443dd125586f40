#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/captured_log.h"
#include "common/fake_keychain.h"
#include "common/temp_dir.h"
#include "gateway_rest/auth.h"
#include "gateway_rest/rest_fixture.h"

namespace qv::gateway::testing {

inline constexpr const char* kUserJson =
    R"({"id":"u1","email":"a@example.test","name":"A","role":"admin","plan":"Pro",)"
    R"("planCode":"pro","language":"nl","emailVerified":true})";
inline constexpr const char* kUserAnswer =
    R"({"id":"u1","email":"a@example.test","name":"A","role":"admin","plan":"Pro",)"
    R"("planCode":"pro"})";

/// A login reply of the gateway with these tokens and kUserJson.
inline std::string login_reply(const std::string& access, const std::string& refresh) {
  return R"({"success":true,"data":{"accessToken":")" + access + R"(","refreshToken":")" + refresh +
         R"(","user":)" + kUserJson + "}}";
}

/// The session commands against a scripted gateway, an in-memory keychain whose steps can
/// fail, and a data folder of the test's own.
class AuthFixture : public RestFixture {
 protected:
  AuthFixture() {
    qv::testing::capture_log();
    m_log_start = qv::testing::captured_log_lines().size();
  }

  std::optional<std::string> stored_token() {
    return keychain->secret("com.quorvantel.desktop.auth", "refresh-token");
  }

  std::filesystem::path marker_path() const {
    return data_dir.path() / "com.quorvantel.desktop" / "auth.logout-pending";
  }

  /// The log records written since the test began.
  std::vector<std::string> new_log_lines() const {
    const auto lines = qv::testing::captured_log_lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(m_log_start), lines.end()};
  }

  std::shared_ptr<qv::testing::FakeKeychain> keychain =
      std::make_shared<qv::testing::FakeKeychain>();
  qv::testing::TempDir data_dir;
  AuthStores stores{std::make_shared<RefreshTokenStore>(keychain),
                    LogoutMarker([this] { return std::optional(data_dir.path()); }),
                    GatewayOrigins{server.base_url(), false}};

 private:
  std::size_t m_log_start = 0;
};

}  // namespace qv::gateway::testing
