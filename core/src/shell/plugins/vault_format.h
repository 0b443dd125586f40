#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/guarded_bytes.h"
#include "support/result.h"

namespace qv::shell {

/// What a vault holds: clients by name, each with its records (secret values by key).
struct VaultContents {
  std::map<std::string, std::map<std::string, GuardedBytes, std::less<>>, std::less<>> clients;
};

/// The vault file: an 8-byte header naming the format and its version, a random 24-byte
/// nonce, then the contents sealed with XChaCha20-Poly1305 under the vault key (the header is
/// authenticated too). The key must be 32 bytes.
std::string seal_vault(const VaultContents& contents, const GuardedBytes& key);

/// Reads a sealed vault; fails when the text is not a vault file of this format, or when the
/// key is wrong or the file was altered (the two cannot be told apart).
Result<VaultContents> open_vault(std::string_view sealed, const GuardedBytes& key);

/// The whole file, or nullopt when there is no such file.
Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path);

}  // namespace qv::shell
