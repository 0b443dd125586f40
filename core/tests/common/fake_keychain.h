/*
 * Keeps secrets in a map keyed by service and account, in place of a real keychain. Each interface
 * call takes the one mutex, raises its counter and then returns its scripted failure if one is
 * set. Store, load and remove reach the map only after that check, so a scripted failure never
 * changes or reveals an item. Tests read the result through secret and item_count, which ignore
 * the failures and are not counted as operations.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain.h"

namespace qv::testing {

/// An in-memory keychain whose every step can be made to fail, counting what it was asked.
class FakeKeychain final : public platform::Keychain {
 public:
  using Failure = platform::KeychainFailure;

  Result<Ok> connect() override {
    const std::lock_guard lock(m_mutex);
    ++connects;
    // The failure stays set, so later connects fail too until the test resets it.
    if (connect_failure)
      return Err{*connect_failure};
    return Ok{};
  }

  platform::KeychainResult<Ok> store(const platform::KeychainItem& item,
                                     std::string_view secret) override {
    const std::lock_guard lock(m_mutex);
    ++operations;
    // Failing before the write leaves an earlier secret of the same item in place.
    if (store_failure)
      return Err{*store_failure};
    m_items[key(item)] = std::string(secret);
    return Ok{};
  }

  platform::KeychainResult<std::optional<std::string>> load(
      const platform::KeychainItem& item) override {
    const std::lock_guard lock(m_mutex);
    ++operations;
    if (load_failure)
      return Err{*load_failure};
    const auto found = m_items.find(key(item));
    // A missing item is a success holding an empty optional, distinct from a load failure.
    if (found == m_items.end())
      return std::optional<std::string>{};
    return std::optional<std::string>(found->second);
  }

  platform::KeychainResult<Ok> remove(const platform::KeychainItem& item) override {
    const std::lock_guard lock(m_mutex);
    ++operations;
    if (remove_failure)
      return Err{*remove_failure};
    // Erasing an absent key does nothing, so removing a missing item succeeds.
    m_items.erase(key(item));
    return Ok{};
  }

  /// The secret of (service, account), if any.
  std::optional<std::string> secret(const std::string& service, const std::string& account) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_items.find({service, account});
    return found == m_items.end() ? std::nullopt : std::optional(found->second);
  }

  std::size_t item_count() {
    const std::lock_guard lock(m_mutex);
    return m_items.size();
  }

  std::optional<std::string> connect_failure;
  std::optional<Failure> store_failure;
  std::optional<Failure> load_failure;
  std::optional<Failure> remove_failure;
  int connects = 0;
  /// Store, load and remove calls, failed or not.
  int operations = 0;

 private:
  static std::pair<std::string, std::string> key(const platform::KeychainItem& item) {
    return {item.service, item.account};
  }

  std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, std::string> m_items;
};

}  // namespace qv::testing
