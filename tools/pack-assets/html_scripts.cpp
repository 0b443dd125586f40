/*
 * Finds the scripts written directly into an HTML page and turns a script's text into the hash
 * source that a Content-Security-Policy lists for it. The search runs on a lowercased copy, but
 * the results are views into the caller's original text, because the hash must cover the exact
 * bytes the browser sees. The html must therefore outlive the returned views.
 */
#include "html_scripts.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <sodium.h>

namespace qv::pack {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':';
}

// True when the attribute text of an opening tag names a src attribute. Quoted values are
// skipped so that data-x="src" does not count.
bool has_src_attribute(std::string_view attributes) {
  std::size_t i = 0;
  while (i < attributes.size()) {
    const char c = attributes[i];
    if (c == '"' || c == '\'') {
      const auto close = attributes.find(c, i + 1);
      // A quote that is never closed swallows the rest of the attributes and ends the scan.
      i = close == std::string_view::npos ? attributes.size() : close + 1;
      continue;
    }
    if (!is_name_char(c)) {
      ++i;
      continue;
    }
    const auto start = i;
    while (i < attributes.size() && is_name_char(attributes[i])) {
      ++i;
    }
    // The whole name is compared, so data-src, which is a single run of name characters, does not
    // count as src.
    if (lower(attributes.substr(start, i - start)) == "src") {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  // Lowercasing works byte by byte and keeps the length, so positions found in folded are also
  // valid in html.
  const std::string folded = lower(html);
  std::vector<std::string_view> scripts;
  std::size_t pos = 0;
  while ((pos = folded.find("<script", pos)) != std::string::npos) {
    const auto after_name = pos + 7;
    if (after_name < folded.size() && is_name_char(folded[after_name])) {
      pos = after_name;  // <scripts> or <script-x>: another element
      continue;
    }
    const auto tag_end = folded.find('>', after_name);
    // A tag or script that is never closed ends the search, and the scripts found so far are still
    // returned.
    if (tag_end == std::string::npos) {
      break;
    }
    const auto close = folded.find("</script", tag_end + 1);
    if (close == std::string::npos) {
      break;
    }
    if (!has_src_attribute(html.substr(after_name, tag_end - after_name))) {
      // For <script>a</script>, tag_end is 7 and close is 9, so the view starts at 8 and holds one
      // character. The search then goes on at 17, past "</script".
      scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    pos = close + 8;
  }
  return scripts;
}

std::string csp_hash_source(std::string_view script) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(script.data()),
                     script.size());
  constexpr auto kVariant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length includes the terminating zero, so the 32-byte digest needs 45 characters,
  // and the buffer can be read as a C string below.
  std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, kVariant)> text{};
  sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(), kVariant);
  return "'sha256-" + std::string(text.data()) + "'";
}

}  // namespace qv::pack
