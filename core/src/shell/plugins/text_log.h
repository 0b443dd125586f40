#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "support/log_level.h"
#include "support/logging.h"
#include "support/result.h"

namespace spdlog::sinks {
template <typename Mutex>
class rotating_file_sink;
}  // namespace spdlog::sinks

namespace qv::shell {

/// One plain text line of the shell's log, with its newline:
/// "[2026-01-02][03:04:05][Gtk][WARN] message" (date and time in UTC).
std::string format_text_line(std::chrono::system_clock::time_point time, log::Level level,
                             std::string_view target, std::string_view message);

/// The shell's plain text log: lines for the console (standard output, shared with the JSON
/// log) and for a size-limited file that is rotated when the next line would pass the limit
/// (the full file becomes "<name>.1<ext>", replacing the previous one). Thread-safe.
class TextLog {
 public:
  static constexpr std::size_t kDefaultFileLimit = 40'000;  // bytes

  /// Opens (appends to) file, creating its folder.
  static Result<std::shared_ptr<TextLog>> open(const std::filesystem::path& file,
                                               std::size_t file_limit, log::LineSink console);
  ~TextLog();
  TextLog(const TextLog&) = delete;
  TextLog& operator=(const TextLog&) = delete;

  void write(log::Level level, std::string_view target, std::string_view message);

 private:
  using FileSink = spdlog::sinks::rotating_file_sink<std::mutex>;
  TextLog(std::shared_ptr<FileSink> file, log::LineSink console);

  std::shared_ptr<FileSink> m_file;
  log::LineSink m_console;
};

/// Makes log the handler of every GLib log record of the process (GLib, GIO, GTK, WebKit's UI
/// process), replacing GLib's own writer. A later call replaces the log.
void capture_glib_records(std::shared_ptr<TextLog> log);

}  // namespace qv::shell
