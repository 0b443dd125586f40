/*
 * Scans a line for a scheme, a label and the quick-tunnel domain in direct succession, moving on
 * to the next scheme whenever a candidate fails.
 */
#include "preview/tunnel_url.h"

namespace qv::preview {
namespace {

constexpr std::string_view kScheme = "https://";
constexpr std::string_view kQuickTunnelDomain = ".trycloudflare.com";
constexpr std::string_view kServiceHost = "api";

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::optional<std::string> find_tunnel_url(std::string_view line) {
  for (std::size_t at = line.find(kScheme); at != std::string_view::npos;
       at = line.find(kScheme, at + 1)) {
    const std::size_t label_start = at + kScheme.size();
    std::size_t label_end = label_start;
    while (label_end < line.size() && is_label_char(line[label_end])) {
      ++label_end;
    }
    const std::string_view label = line.substr(label_start, label_end - label_start);
    if (!label.empty() && label != kServiceHost &&
        line.substr(label_end).starts_with(kQuickTunnelDomain)) {
      // Drops whatever follows the domain. With at = 4 and a three-character label, label_end is
      // 15, so 15 + 18 - 4 = 29 characters are copied.
      return std::string(line.substr(at, label_end + kQuickTunnelDomain.size() - at));
    }
  }
  return std::nullopt;
}

}  // namespace qv::preview
