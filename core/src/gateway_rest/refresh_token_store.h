#pragma once

// The refresh token's one keychain item (service "com.quorvantel.desktop.auth", account
// "refresh-token"): the only long-lived credential of the core, which never leaves it except
// toward the gateway. Every failure is one text for the page.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keychain.h"
#include "support/result.h"

namespace qv::gateway {

class RefreshTokenStore {
 public:
  explicit RefreshTokenStore(std::shared_ptr<platform::Keychain> keychain);

  /// Creates the item or replaces its token.
  Result<Ok> store(std::string_view token);
  /// The stored token; nothing when there is no item.
  Result<std::optional<std::string>> load();
  /// Deletes the item; no item counts as deleted.
  Result<Ok> remove();

 private:
  // The outcome of connecting to the keychain, reached once per process and then kept: a
  // failed set-up is not retried until the application restarts.
  Result<Ok> open();

  std::shared_ptr<platform::Keychain> m_keychain;
  std::once_flag m_connect_once;
  std::optional<std::string> m_connect_failure;
};

/// The item's address in the keychain.
platform::KeychainItem refresh_token_item();

}  // namespace qv::gateway
