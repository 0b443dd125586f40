/*
 * Turns log records into single text lines, hands each line to a console callback and a rotating
 * spdlog file, and feeds GLib's structured log records into the same path. GLib calls the
 * installed writer function, which picks the domain and message out of the record's fields, takes
 * a reference to the current log under a mutex and calls its write. The process-wide capture state
 * holds that log and remembers whether the writer is already installed.
 */
#include "shell/plugins/text_log.h"

#include <ctime>
#include <mutex>

#include <fmt/format.h>
#include <glib.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace qv::shell {
namespace {

constexpr std::size_t kRotatedFiles = 1;
constexpr std::string_view kUnknownDomain = "glib";

// Error leaves through the break, so a value outside the enumeration also ends up as err.
spdlog::level::level_enum to_spdlog(log::Level level) {
  switch (level) {
    case log::Level::Trace:
      return spdlog::level::trace;
    case log::Level::Debug:
      return spdlog::level::debug;
    case log::Level::Info:
      return spdlog::level::info;
    case log::Level::Warn:
      return spdlog::level::warn;
    case log::Level::Error:
      break;
  }
  return spdlog::level::err;
}

// Flags can carry several bits, so the most severe is tested first: CRITICAL combined with the
// fatal flag gives Error. A record with none of the tested bits counts as Debug.
log::Level from_glib(GLogLevelFlags flags) {
  if ((flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) {
    return log::Level::Error;
  }
  if ((flags & G_LOG_LEVEL_WARNING) != 0) {
    return log::Level::Warn;
  }
  if ((flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) != 0) {
    return log::Level::Info;
  }
  return log::Level::Debug;
}

// A negative length is GLib's mark for a NUL-terminated string; otherwise the length counts the
// bytes. The view borrows the field's memory, so it must not outlive the writer call.
std::string_view field_text(const GLogField& field) {
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string_view(text) : std::string_view(text, field.length);
}

// GLib's writer is process-wide and can be set only once; the log it feeds can change.
struct GlibCapture {
  std::mutex mutex;
  std::shared_ptr<TextLog> log;
  bool installed = false;
};

GlibCapture& glib_capture() {
  static auto* capture = new GlibCapture;  // never destroyed: GLib may log during exit
  return *capture;
}

GLogWriterOutput write_glib_record(GLogLevelFlags flags, const GLogField* fields, gsize count,
                                   gpointer /*data*/) {
  std::string_view domain = kUnknownDomain;
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].value != nullptr) {
      domain = field_text(fields[i]);
    } else if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].value != nullptr) {
      message = field_text(fields[i]);
    }
  }
  // The shared pointer is copied under the lock and used after it, so a concurrent replacement
  // cannot destroy the log during the write, and file output does not hold up other threads at
  // this mutex.
  std::shared_ptr<TextLog> log;
  {
    const std::lock_guard lock(glib_capture().mutex);
    log = glib_capture().log;
  }
  if (!log) {
    return g_log_writer_default(flags, fields, count, nullptr);
  }
  log->write(from_glib(flags), domain, message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::string format_text_line(std::chrono::system_clock::time_point time, log::Level level,
                             std::string_view target, std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so January 2026 arrives as 126 and 0 and prints as
  // 2026-01.
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}\n", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, target,
                     log::level_name(level), message);
}

TextLog::TextLog(std::shared_ptr<FileSink> file, log::LineSink console)
    : m_file(std::move(file)), m_console(std::move(console)) {}

TextLog::~TextLog() = default;

Result<std::shared_ptr<TextLog>> TextLog::open(const std::filesystem::path& file,
                                               std::size_t file_limit, log::LineSink console) {
  try {
    std::filesystem::create_directories(file.parent_path());
    auto sink = std::make_shared<FileSink>(file.string(), file_limit, kRotatedFiles);
    // The line is complete when it reaches the sink; the sink adds only its newline.
    sink->set_pattern("%v");
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<TextLog>(new TextLog(std::move(sink), std::move(console)));
  } catch (const std::exception& e) {
    return err("could not open the log file " + file.string() + ": " + e.what());
  }
}

void TextLog::write(log::Level level, std::string_view target, std::string_view message) {
  const auto now = std::chrono::system_clock::now();
  const auto line = format_text_line(now, level, target, message);
  if (m_console) {
    m_console(line);
  }
  // The formatted line always ends in a newline, so cutting one character cannot underflow;
  // without the cut the file would get a blank line after each record.
  const auto body = std::string_view(line).substr(0, line.size() - 1);
  try {
    m_file->log(spdlog::details::log_msg(now, spdlog::source_loc{}, "", to_spdlog(level), body));
    m_file->flush();
  } catch (const std::exception&) {
    // A full disk or a vanished folder: the console line is all this record gets.
  }
}

void capture_glib_records(std::shared_ptr<TextLog> log) {
  auto& capture = glib_capture();
  const std::lock_guard lock(capture.mutex);
  // The log is stored before the writer is installed, so the first captured record already finds
  // it.
  capture.log = std::move(log);
  if (!capture.installed) {
    capture.installed = true;
    g_log_set_writer_func(write_glib_record, nullptr, nullptr);
  }
}

}  // namespace qv::shell
