#pragma once

#include <cstddef>
#include <string_view>

#include "support/guarded_bytes.h"
#include "support/result.h"

namespace qv::shell {

/// Argon2id cost settings and output length of the vault key.
struct VaultKeyParameters {
  static constexpr unsigned memory_kib = 19456;
  static constexpr unsigned passes = 2;
  static constexpr unsigned lanes = 1;
  static constexpr std::size_t key_bytes = 32;
};

/// The encrypted vault's password hash: the 32-byte key of a vault password (its UTF-8 bytes
/// as given), by Argon2id version 0x13 with the parameters above and the build's fixed 32-byte
/// salt, in guarded memory. The same password always gives the same key. Fails with
/// "argon2 hash_password_into failed" and the library's reason for inputs outside Argon2's
/// limits (a password of 4 GiB or more) or when its working memory cannot be had.
Result<GuardedBytes> hash_vault_password(std::string_view password);

}  // namespace qv::shell
