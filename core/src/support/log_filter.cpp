/*
 * Decides which log events pass, from a comma-separated directive text. Parsing turns each
 * non-blank piece into a target prefix with a minimum level, and one malformed piece rejects the
 * whole text. The directives are then sorted longest target first and stripped of repeats; the
 * query relies on that order, since it stops at the first prefix that matches. Stored levels are
 * the numeric values of the Level enum, plus one value above them for off.
 */
#include "support/log_filter.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <glib.h>

namespace qv::log {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

// "off" and the level names in any case, or the digits 0 (off) to 5 (trace).
std::optional<int> parse_min_level(std::string_view word) {
  // The index is the result, so the order must follow the Level enum: trace is 0, error is 4, and
  // off, at 5, lies above every level.
  static constexpr std::array<std::string_view, 6> kNames = {"trace", "debug", "info",
                                                             "warn",  "error", "off"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (equals_ignoring_case(word, kNames[i])) {
      return static_cast<int>(i);
    }
  }
  if (word.size() == 1 && word[0] >= '0' && word[0] <= '5') {
    // Digits count the other way from the enum: '5' gives 0 (trace), '3' gives 2 (info), '1' gives
    // 4 (error).
    return word[0] == '0' ? 5 : 5 - (word[0] - '0');
  }
  return std::nullopt;
}

// Module paths: word characters, ':' and '-'. Span and field selectors ("x[span]") are not
// supported and make the directive malformed.
bool is_target_text(std::string_view target) {
  return !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '_' || c == ':' || c == '-';
  });
}

}  // namespace

std::optional<LogFilter::Directive> LogFilter::parse_directive(std::string_view text) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    // The level reading comes first, so a bare "warn" is not taken as a target, while a misspelt
    // level such as "wran" passes as a target name.
    if (auto level = parse_min_level(text)) {
      return Directive{"", *level};
    }
    // A bare target enables every level of that target.
    if (is_target_text(text)) {
      return Directive{std::string(text), static_cast<int>(Level::Trace)};
    }
    return std::nullopt;
  }
  const auto target = text.substr(0, equals);
  const auto level = parse_min_level(text.substr(equals + 1));
  if (!is_target_text(target) || !level) {
    return std::nullopt;
  }
  return Directive{std::string(target), *level};
}

std::optional<LogFilter> LogFilter::parse(std::string_view text) {
  LogFilter filter;
  while (true) {
    const auto comma = text.find(',');
    const auto piece = trim(text.substr(0, comma));
    if (!piece.empty()) {
      auto directive = parse_directive(piece);
      if (!directive) {
        return std::nullopt;
      }
      filter.m_directives.push_back(std::move(*directive));
    }
    if (comma == std::string_view::npos) {
      break;
    }
    text.remove_prefix(comma + 1);
  }
  // Longer targets are more specific; among equals the later directive wins.
  std::stable_sort(
      filter.m_directives.begin(), filter.m_directives.end(),
      [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  // Erases the earlier of two directives with the same target: of "a=info,a=debug" only debug
  // stays. This needs the stable sort, which keeps equal targets in the order they were written.
  for (auto it = filter.m_directives.begin(); it != filter.m_directives.end();) {
    const auto later_twin =
        std::find_if(it + 1, filter.m_directives.end(),
                     [&](const Directive& other) { return other.target == it->target; });
    it = later_twin == filter.m_directives.end() ? it + 1 : filter.m_directives.erase(it);
  }
  return filter;
}

LogFilter LogFilter::from_environment() {
  const char* value = std::getenv(kEnvVariable);
  if (value != nullptr && g_utf8_validate(value, -1, nullptr)) {
    if (auto filter = parse(value)) {
      return std::move(*filter);
    }
  }
  return *parse(kDefaultDirectives);
}

bool LogFilter::enabled(Level level, std::string_view target) const {
  for (const auto& directive : m_directives) {
    // The first match settles the answer even when it refuses: under the default directives a
    // trace event from quorvantel_desktop gives 0 >= 1, and the shorter "info" directive is not
    // consulted.
    if (target.starts_with(directive.target)) {
      return static_cast<int>(level) >= directive.min_level;
    }
  }
  return false;
}

}  // namespace qv::log
