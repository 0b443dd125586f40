#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv {

/// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::span<const std::byte> bytes);
std::string sha256_hex(std::string_view bytes);

}  // namespace qv
