/*
 * Keeps one secret in the platform keychain, under a fixed service and account. Storing, loading
 * and removing each go through open() first and then make one keychain call on that same item. A
 * failure at any of these steps comes back as one finished text, and the session refresh searches
 * that text to tell whether the keychain wanted to prompt the user.
 */
#include "gateway_rest/refresh_token_store.h"

#include <fmt/core.h>

#include "support/utf8_text.h"

namespace qv::gateway {
namespace {

constexpr std::string_view kService = "com.quorvantel.desktop.auth";
constexpr std::string_view kAccount = "refresh-token";

// An operation's failure: reaching the item is worded the same for every operation.
std::string failure_text(const platform::KeychainFailure& failure, std::string_view operation) {
  // Both forms keep failure.text, because needs_interaction in the session refresh looks for its
  // signs inside the finished text.
  if (failure.stage == platform::KeychainFailure::Stage::Access)
    return fmt::format("Could not access secure desktop storage: {}", failure.text);
  return fmt::format("{}: {}", operation, failure.text);
}

}  // namespace

platform::KeychainItem refresh_token_item() {
  return {std::string(kService), std::string(kAccount)};
}

RefreshTokenStore::RefreshTokenStore(std::shared_ptr<platform::Keychain> keychain)
    : m_keychain(std::move(keychain)) {}

Result<Ok> RefreshTokenStore::open() {
  // Concurrent first callers wait here until the connection attempt is over. An exception out of
  // connect() would leave the flag unset, so the next call would try again.
  std::call_once(m_connect_once, [this] {
    auto connected = m_keychain->connect();
    if (!connected) {
      m_connect_failure =
          fmt::format("Could not initialize secure desktop storage: {}", connected.error());
    }
  });
  // Read without a lock: the text is written only inside the call_once, which has completed for
  // any thread that gets here.
  if (m_connect_failure)
    return Err{*m_connect_failure};
  return Ok{};
}

Result<Ok> RefreshTokenStore::store(std::string_view token) {
  if (auto opened = open(); !opened)
    return opened;
  auto stored = m_keychain->store(refresh_token_item(), token);
  if (!stored)
    return Err{failure_text(stored.error(), "Could not store desktop session securely")};
  return Ok{};
}

Result<std::optional<std::string>> RefreshTokenStore::load() {
  if (auto opened = open(); !opened)
    return Err{std::move(opened).error()};
  auto loaded = m_keychain->load(refresh_token_item());
  if (!loaded)
    return Err{failure_text(loaded.error(), "Could not load desktop session securely")};
  std::optional<std::string> token = std::move(loaded).value();
  // A missing item passes through as an empty optional. A token that exists must be UTF-8, since
  // it later goes into the JSON body of the refresh request.
  if (token && !is_valid_utf8(*token)) {
    return Err{
        std::string("Stored desktop session is invalid UTF-8: the secret holds an "
                    "ill-formed byte sequence")};
  }
  return token;
}

Result<Ok> RefreshTokenStore::remove() {
  if (auto opened = open(); !opened)
    return opened;
  auto removed = m_keychain->remove(refresh_token_item());
  if (!removed)
    return Err{failure_text(removed.error(), "Could not clear secure desktop session")};
  return Ok{};
}

}  // namespace qv::gateway
