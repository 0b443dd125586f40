/*
 * Turns log events into JSON lines and hands them to a sink. An event goes to the one installed
 * logger, which filters it, formats it together with the spans entered on the calling thread, and
 * passes the finished line on. Two pieces of state link the parts: a process-wide logger pointer
 * that is set once, and a per-thread stack of spans that constructors push to and destructors
 * remove from.
 */
#include "support/logging.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "support/fd_write.h"

namespace qv::log {
namespace {

using nlohmann::ordered_json;

// Pointers are not owned, innermost span last. Each stays valid because a span removes itself on
// destruction, which must therefore happen on the thread that created it.
thread_local std::vector<const Span*> t_entered_spans;

std::atomic<JsonLogger*> g_logger{nullptr};

std::string dump(const ordered_json& value) {
  // Invalid UTF-8 in a message or field must not cost the record.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string format_record(Level level, std::string_view target, std::string_view message,
                          const Fields& fields) {
  ordered_json record_fields = ordered_json::object();
  record_fields["message"] = message;
  // A null value, the default for an event without fields, is skipped here. A field named
  // "message" replaces the message text set above.
  if (fields.is_object()) {
    for (const auto& [key, value] : fields.items()) {
      record_fields[key] = value;
    }
  }
  ordered_json record = ordered_json::object();
  record["timestamp"] = utc_timestamp_now();
  record["level"] = level_name(level);
  record["fields"] = std::move(record_fields);
  record["target"] = target;
  if (!t_entered_spans.empty()) {
    record["span"] = t_entered_spans.back()->record();
    auto& spans = record["spans"] = ordered_json::array();
    for (const Span* span : t_entered_spans) {
      spans.push_back(span->record());
    }
  }
  return dump(record);
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "INFO";
}

std::string utc_timestamp_now() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  // Flooring to whole seconds first keeps this within 0 to 999999, so it fits the six digits;
  // anything finer than a microsecond is dropped.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - seconds).count();
  const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
}

LineSink stdout_sink() {
  return [](std::string_view line) {
    // Static, so all copies of the sink share one lock and lines from different threads do not
    // mix.
    static std::mutex write_mutex;
    const std::lock_guard lock(write_mutex);
    // A failure means standard output is gone; nothing else could report it.
    (void)write_all(STDOUT_FILENO, line);
  };
}

JsonLogger::JsonLogger(LogFilter filter, LineSink sink)
    : m_filter(std::move(filter)), m_sink(std::move(sink)) {}

bool JsonLogger::enabled(Level level, std::string_view target) const {
  return m_filter.enabled(level, target);
}

void JsonLogger::write(Level level, std::string_view target, std::string_view message,
                       const Fields& fields) const {
  if (!enabled(level, target)) {
    return;
  }
  std::string line;
  try {
    line = format_record(level, target, message, fields);
  } catch (const std::exception& e) {
    // The substitute record is built from plain strings only, leaving out the caller's fields and
    // the spans, so whatever failed above is not tried again.
    line = dump(ordered_json{
        {"timestamp", utc_timestamp_now()},
        {"level", "ERROR"},
        {"fields", {{"message", "log record could not be formatted"}, {"error", e.what()}}},
        {"target", "quorvantel_desktop::support::logging"}});
  }
  line.push_back('\n');
  m_sink(line);
}

bool install(std::unique_ptr<JsonLogger> logger) {
  JsonLogger* expected = nullptr;
  // Succeeds only while the pointer is still null. On failure the rejected logger is destroyed
  // with the parameter.
  if (!g_logger.compare_exchange_strong(expected, logger.get())) {
    return false;
  }
  (void)logger.release();  // lives until the process ends: any thread may still be logging at exit
  return true;
}

void event(Level level, std::string_view target, std::string_view message, const Fields& fields) {
  // Acquire pairs with the exchange in install, so a thread that sees the pointer also sees a
  // fully built logger.
  if (const JsonLogger* logger = g_logger.load(std::memory_order_acquire)) {
    logger->write(level, target, message, fields);
  }
}

Span::Span(std::string name, Fields fields) : m_record(std::move(fields)) {
  if (!m_record.is_object()) {
    m_record = Fields::object();
  }
  // Set after the caller's fields so that it comes last; a field already called "name" keeps its
  // place but loses its value.
  m_record["name"] = std::move(name);
  t_entered_spans.push_back(this);
}

Span::~Span() {
  // Removes by value rather than popping the back, so spans destroyed out of order still take out
  // their own entry.
  std::erase(t_entered_spans, this);
}

}  // namespace qv::log
