#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

// The system keychain's generic secret items, named by a service and an account. No operation
// ever shows a prompt: an item that could only be reached through one (a locked keyring) fails
// with a text that says it needs user interaction.
namespace qv::platform {

struct KeychainItem {
  std::string service;
  std::string account;
};

struct KeychainFailure {
  enum class Stage {
    /// The store holding the item could not be reached.
    Access,
    /// The store was reached and refused the operation.
    Operation,
  };
  Stage stage = Stage::Operation;
  /// The keychain's own description.
  std::string text;
};

template <class T>
using KeychainResult = Result<T, KeychainFailure>;

class Keychain {
 public:
  virtual ~Keychain() = default;

  /// Connects to the keychain service; the keychain's description of the failure.
  virtual Result<Ok> connect() = 0;
  /// Creates the item or replaces its secret; never makes a second item.
  virtual KeychainResult<Ok> store(const KeychainItem& item, std::string_view secret) = 0;
  /// The item's secret bytes as stored; nothing when there is no such item.
  virtual KeychainResult<std::optional<std::string>> load(const KeychainItem& item) = 0;
  /// Deletes the item; a missing item counts as deleted.
  virtual KeychainResult<Ok> remove(const KeychainItem& item) = 0;
};

/// The Secret Service's default collection on the session bus (libsecret).
std::shared_ptr<Keychain> make_system_keychain();

}  // namespace qv::platform
