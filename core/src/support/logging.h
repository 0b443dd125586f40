#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/log_filter.h"
#include "support/log_level.h"

namespace qv::log {

/// An event's own fields, written in insertion order after "message".
using Fields = nlohmann::ordered_json;

/// Receives one complete record line (with its trailing newline); called from any thread.
using LineSink = std::function<void(std::string_view line)>;

/// Standard output, one write per line, serialised across threads.
LineSink stdout_sink();

/// The structured logger: one JSON object per event, keys "timestamp", "level", "fields",
/// "target", and "span" / "spans" inside spans.
class JsonLogger {
 public:
  JsonLogger(LogFilter filter, LineSink sink);

  bool enabled(Level level, std::string_view target) const;
  void write(Level level, std::string_view target, std::string_view message,
             const Fields& fields) const;

 private:
  LogFilter m_filter;
  LineSink m_sink;
};

/// Installs the process-wide logger. False when one is installed already.
bool install(std::unique_ptr<JsonLogger> logger);

/// Emits through the installed logger; does nothing before installation or when filtered out.
void event(Level level, std::string_view target, std::string_view message,
           const Fields& fields = {});
inline void trace(std::string_view t, std::string_view m, const Fields& f = {}) {
  event(Level::Trace, t, m, f);
}
inline void debug(std::string_view t, std::string_view m, const Fields& f = {}) {
  event(Level::Debug, t, m, f);
}
inline void info(std::string_view t, std::string_view m, const Fields& f = {}) {
  event(Level::Info, t, m, f);
}
inline void warn(std::string_view t, std::string_view m, const Fields& f = {}) {
  event(Level::Warn, t, m, f);
}
inline void error(std::string_view t, std::string_view m, const Fields& f = {}) {
  event(Level::Error, t, m, f);
}

/// A named scope with fields, entered on the current thread for the object's lifetime. Events
/// on that thread carry it as "span" (innermost) and in "spans" (outermost first). Spans are
/// per thread: do not keep one alive across a co_await.
class Span {
 public:
  explicit Span(std::string name, Fields fields = Fields::object());
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

  /// The span as written in a record: its fields, then "name".
  const Fields& record() const { return m_record; }

 private:
  Fields m_record;
};

/// RFC 3339 in UTC with six fractional digits and "Z", e.g. "2026-12-17T00:53:12.123456Z".
std::string utc_timestamp_now();

}  // namespace qv::log
