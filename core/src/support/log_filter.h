#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/log_level.h"

namespace qv::log {

/// Which events pass, from comma-separated directives: "info" sets the level of every target,
/// "quorvantel_desktop::ws_client=debug" that of a target prefix. The most specific directive
/// matching an event's target decides; an event no directive matches is dropped.
class LogFilter {
 public:
  static constexpr std::string_view kDefaultDirectives = "info,quorvantel_desktop=debug";
  static constexpr const char* kEnvVariable = "QUORVANTEL_LOG";

  /// Parses directives; nullopt when any directive is malformed. An empty text is a valid filter
  /// without directives (it lets nothing through).
  static std::optional<LogFilter> parse(std::string_view text);

  /// The filter from QUORVANTEL_LOG, or the default directives when the variable is unset, not
  /// valid UTF-8 or malformed. Never fails and never reports the fallback.
  static LogFilter from_environment();

  bool enabled(Level level, std::string_view target) const;

 private:
  struct Directive {
    std::string target;  // empty: every target
    int min_level;       // least severe level that passes; kOff lets nothing pass
  };
  static constexpr int kOff = 5;

  static std::optional<Directive> parse_directive(std::string_view text);

  std::vector<Directive> m_directives;  // most specific first
};

}  // namespace qv::log
