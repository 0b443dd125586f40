#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::pack {

/// The bodies of the inline <script> elements of an HTML page (those without a src attribute),
/// exactly as written between the tags, in document order.
std::vector<std::string_view> inline_scripts(std::string_view html);

/// The content-security-policy source for a script body: "'sha256-" + Base64 of its SHA-256 + "'".
std::string csp_hash_source(std::string_view script);

}  // namespace qv::pack
