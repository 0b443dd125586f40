#include "shell/plugins/vault_key.h"

#include <string>

#include <argon2.h>

namespace qv::shell {
namespace {

// Part of the key derivation's fixed inputs, not a secret: the vault password is the secret.
constexpr std::string_view kVaultSalt = "plinth-ochre-marble-sixty-nine-x";
static_assert(kVaultSalt.size() == 32);

}  // namespace

Result<GuardedBytes> hash_vault_password(std::string_view password) {
  using P = VaultKeyParameters;
  const auto failed = [](int code) {
    return err(std::string("argon2 hash_password_into failed: ") + argon2_error_message(code));
  };
  // The library takes the length as 32 bits; a longer password would be cut short silently.
  if (password.size() > ARGON2_MAX_PWD_LENGTH) {
    return failed(ARGON2_PWD_TOO_LONG);
  }
  GuardedBytes key(P::key_bytes);
  int status = ARGON2_OK;
  {
    const GuardedBytes::Writer out(key);
    status = argon2_hash(P::passes, P::memory_kib, P::lanes, password.data(), password.size(),
                         kVaultSalt.data(), kVaultSalt.size(), out.bytes().data(),
                         out.bytes().size(), nullptr, 0, Argon2_id, ARGON2_VERSION_13);
  }
  if (status != ARGON2_OK) {
    return failed(status);
  }
  return key;
}

}  // namespace qv::shell
