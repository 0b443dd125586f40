/*
 * Decides whether an address may be opened in the browser and encodes addresses for use in a
 * query. validate_browser_url first normalises the text, splits off the scheme, checks host and
 * port where the scheme has them, then applies the list of allowed schemes and, for file
 * addresses, the protected paths. The helpers that look for a fault answer with its text, and
 * nullopt means none was found. Everything is worked out on views into one normalised string,
 * which has to outlive them.
 */
#include "browser/browser_url.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <arpa/inet.h>
#include <fmt/format.h>

#include "support/utf8_text.h"
#include "tools/protected_paths.h"

namespace qv::browser {
namespace {

namespace fs = std::filesystem;

// "about" is allowed but missing from the host list below, so "about:blank" passes without a host
// check.
constexpr std::array<std::string_view, 4> kAllowedSchemes = {"http", "https", "about", "file"};
// Schemes whose addresses always carry a host (file's may be empty).
constexpr std::array<std::string_view, 5> kHostSchemes = {"ftp", "http", "https", "ws", "wss"};

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_ascii_hex(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a hexadecimal digit. Setting bit 0x20 turns upper case into lower: "F" becomes "f",
// which gives 15.
int hex_value(char c) {
  if (is_ascii_digit(c)) {
    return c - '0';
  }
  return (c | 0x20) - 'a' + 10;
}

// The address as the browser reads it: outer spaces and control characters dropped, tabs and
// line breaks inside ignored. Checking anything else would let " javascript:" or "java\tscript:"
// through as an address without a scheme.
std::string browser_reading(std::string_view url) {
  // The cast matters where char is signed: bytes of non-ASCII UTF-8 would be negative there and be
  // dropped as if they were control characters.
  const auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && outer(url.front())) {
    url.remove_prefix(1);
  }
  while (!url.empty() && outer(url.back())) {
    url.remove_suffix(1);
  }
  std::string text;
  std::copy_if(url.begin(), url.end(), std::back_inserter(text),
               [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
  return text;
}

// rest points into the text given to split_scheme, so that text must stay alive as long as the
// split is used.
struct SchemeSplit {
  std::string scheme;  // lower case
  std::string_view rest;
};

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to the first colon.
// "localhost:3000" therefore has the scheme "localhost" and is refused later as unsupported, while
// "example/a:b" has none because the slash comes first.
std::optional<SchemeSplit> split_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text.front())) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') {
      return SchemeSplit{ascii_lower(text.substr(0, i)), text.substr(i + 1)};
    }
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// One pass only: "%2541" becomes "%41", not "A". A "%" without two hexadecimal digits after it is
// kept as it stands.
std::string percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex(text[i + 1]) &&
        is_ascii_hex(text[i + 2])) {
      decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool is_forbidden_in_domain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  return byte <= 0x1f || byte == 0x7f || kForbidden.find(c) != std::string_view::npos;
}

// One part of a dotted IPv4 address: hexadecimal after "0x", octal after a leading 0.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const bool valid = base == 16 ? is_ascii_hex(c) : (is_ascii_digit(c) && c - '0' < base);
    // Stopping above 2^40 keeps the next multiplication by at most 16 far from 64-bit overflow.
    // Any limit in is_valid_ipv4 is lower still, so no valid number is lost.
    if (!valid || value > (std::uint64_t{1} << 40)) {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(hex_value(c));
  }
  return value;
}

std::vector<std::string_view> dotted_parts(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  // One trailing dot is allowed: "127.0.0.1." has four parts, not five. The list is never emptied,
  // which lets ends_in_number call back().
  if (parts.size() > 1 && parts.back().empty()) {
    parts.pop_back();
  }
  return parts;
}

// A host whose last label is a number is read as an IPv4 address.
bool ends_in_number(std::string_view host) {
  const std::string_view last = dotted_parts(host).back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) {
    return true;
  }
  // A bare "0x" counts as a number too, since all_of holds for an empty range; ipv4_number then
  // reads it as 0.
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         std::all_of(last.begin() + 2, last.end(), is_ascii_hex);
}

bool is_valid_ipv4(std::string_view host) {
  const auto parts = dotted_parts(host);
  // Has to come before the shift below, whose width is worked out from the number of parts.
  if (parts.size() > 4) {
    return false;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto number = parts[i].empty() ? std::nullopt : ipv4_number(parts[i]);
    // Each part but the last is one byte, and the last fills the bytes left over. In "127.1" the
    // first must be below 256 and the second below 2^24; a single part may go up to 2^32 - 1.
    const std::uint64_t limit =
        i + 1 < parts.size() ? 256 : std::uint64_t{1} << (8 * (5 - parts.size()));
    if (!number || *number >= limit) {
      return false;
    }
  }
  return true;
}

// The host must not be empty, as front() is read at once; authority_problem deals with that case
// first.
std::optional<std::string> host_problem(std::string_view host) {
  if (host.front() == '[') {
    const std::string inner(host.substr(1, host.size() - 2));
    in6_addr address{};
    if (host.back() != ']' || inet_pton(AF_INET6, inner.c_str(), &address) != 1) {
      return "invalid IPv6 address";
    }
    return std::nullopt;
  }
  // Decoded before the checks, so an encoded "%2F" is refused like a plain slash and an encoded
  // digit counts as a digit.
  const std::string decoded = percent_decode(host);
  if (std::any_of(decoded.begin(), decoded.end(), is_forbidden_in_domain)) {
    return "invalid domain character";
  }
  if (ends_in_number(decoded) && !is_valid_ipv4(decoded)) {
    return "invalid IPv4 address";
  }
  return std::nullopt;
}

// An empty port is accepted, so a colon with nothing after it is no error.
std::optional<std::string> port_problem(std::string_view port) {
  std::uint32_t value = 0;
  for (const char c : port) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (!is_ascii_digit(c) || value > 65535) {
      return "invalid port number";
    }
  }
  return std::nullopt;
}

// The authority: after the slashes that follow the scheme, up to the path, query or fragment.
// A file address has one only when two slashes follow its scheme.
std::optional<std::string_view> authority_of(std::string_view rest, bool file) {
  const auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  if (file) {
    if (rest.size() < 2 || !is_slash(rest[0]) || !is_slash(rest[1])) {
      return std::nullopt;
    }
    rest.remove_prefix(2);
  } else {
    // Any number of slashes is skipped, even none, and backslashes count as slashes. If only
    // slashes follow, the authority is empty and is reported as "empty host".
    rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  }
  return rest.substr(0, std::min(rest.find_first_of("/\\?#"), rest.size()));
}

std::optional<std::string> authority_problem(std::string_view authority, bool file) {
  std::string_view host = authority;
  std::string_view port;
  if (!file) {
    // The last "@" ends the user part, so an "@" inside a password does not cut the host short.
    const auto at = host.rfind('@');
    host = at == std::string_view::npos ? host : host.substr(at + 1);
    // For a bracketed IPv6 host the search starts at "]", so the colons of "[::1]:80" are not
    // taken for the port's. Without a "]" no port is split off, and host_problem refuses the
    // bracket.
    const auto colon = host.find(':', host.starts_with('[') ? host.find(']') : 0);
    if (colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
  }
  if (host.empty()) {
    return file ? std::nullopt : std::optional<std::string>("empty host");
  }
  if (auto problem = host_problem(host)) {
    return problem;
  }
  return port_problem(port);
}

// The file a file address names: its path without query and fragment, percent-decoded.
std::string file_url_path(std::string_view rest) {
  rest = rest.substr(0, rest.find('#'));
  rest = rest.substr(0, rest.find('?'));
  std::string text(rest);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.starts_with("//")) {
    const auto slash = text.find('/', 2);
    text = slash == std::string::npos ? "/" : text.substr(slash);
  }
  if (!text.starts_with('/')) {
    text.insert(text.begin(), '/');
  }
  return percent_decode(text);
}

// Links are resolved, so that a harmless name pointing at a key file is refused too.
bool names_protected_file(const std::string& path) {
  const fs::path lexical = fs::path(path).lexically_normal();
  // The name as written is tested first, so a protected name is refused even when nothing exists
  // there or its link leads elsewhere.
  if (tools::is_protected_path(lexical.native())) {
    return true;
  }
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(lexical, error);
  return !error && tools::is_protected_path(resolved.native());
}

}  // namespace

Result<Ok> validate_browser_url(std::string_view url) {
  const std::string text = browser_reading(url);
  const auto split = split_scheme(text);
  if (!split) {
    return err("invalid browser url: relative URL without a base");
  }
  const bool file = split->scheme == "file";
  // Runs before the test of allowed schemes, so a malformed ftp address is reported for its host
  // and a well-formed one for its scheme.
  if (file || is_one_of(split->scheme, kHostSchemes)) {
    const auto authority = authority_of(split->rest, file);
    if (auto problem = authority ? authority_problem(*authority, file) : std::nullopt) {
      return err(fmt::format("invalid browser url: {}", *problem));
    }
  }
  if (!is_one_of(split->scheme, kAllowedSchemes)) {
    return err(fmt::format("unsupported browser url scheme: {}", split->scheme));
  }
  if (file && names_protected_file(file_url_path(split->rest))) {
    return err(fmt::format("protected file url: {}", url));
  }
  return Ok{};
}

std::string form_urlencode(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7f too: "é"
    // becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0f];
    }
  }
  return encoded;
}

}  // namespace qv::browser
