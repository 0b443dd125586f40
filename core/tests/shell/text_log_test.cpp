/*
 * Tests the readable text log, from the format of one line up to the plugin that pages write
 * through. A record is formatted once, then goes to the optional console sink and to the file,
 * which is moved aside when the next line would not fit. GLib's messages can be led into the same
 * log. That capture holds for the whole process, so the tests that may have it switched on end by
 * passing nullptr.
 */
#include "shell/plugins/text_log.h"

#include <fstream>
#include <mutex>
#include <regex>

#include <fmt/core.h>
#include <glib.h>
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "plugin_harness.h"
#include "shell/plugins/log_plugin.h"

namespace qv::shell {
namespace {

using std::chrono::system_clock;

// Describes a whole line without its line break. The target may be any text that holds no closing
// bracket.
const std::regex kLine(
    R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]]+\]\[(TRACE|DEBUG|INFO|WARN|ERROR)\] .*)");

// getline removes the line breaks, so the results compare with text that has none.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Keeps the lines a log sends to its sink. The sink holds a pointer to this object, which
// therefore has to outlive the log; the tests declare it first.
struct Console {
  std::mutex mutex;
  std::vector<std::string> lines;
  log::LineSink sink() {
    return [this](std::string_view line) {
      const std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
};

TEST(TextLog, FormatsDateTimeTargetAndLevelInBrackets) {
  // 2026-01-02 03:04:05.678 UTC
  const auto time = system_clock::time_point(std::chrono::milliseconds(1767323045678));
  struct Case {
    log::Level level;
    std::string line;
  };
  const Case cases[] = {
      {log::Level::Trace, "[2026-01-02][03:04:05][Gtk][TRACE] hello world\n"},
      {log::Level::Debug, "[2026-01-02][03:04:05][Gtk][DEBUG] hello world\n"},
      {log::Level::Info, "[2026-01-02][03:04:05][Gtk][INFO] hello world\n"},
      {log::Level::Warn, "[2026-01-02][03:04:05][Gtk][WARN] hello world\n"},
      {log::Level::Error, "[2026-01-02][03:04:05][Gtk][ERROR] hello world\n"},
  };
  // The fraction .678 is dropped, not rounded, and the time is printed in UTC whatever the
  // machine's time zone.
  for (const auto& c : cases) {
    EXPECT_EQ(format_text_line(time, c.level, "Gtk", "hello world"), c.line);
  }
}

TEST(TextLog, WritesEachLineToTheConsoleAndTheFile) {
  const qv::testing::TempDir dir;
  Console console;
  // The "logs" folder does not exist yet, so opening the log has to create it.
  const auto file = dir / "logs" / "Quorvantel Desktop.log";
  auto log = TextLog::open(file, TextLog::kDefaultFileLimit, console.sink()).value();
  log->write(log::Level::Warn, "webview:app.tsx", "careful");
  ASSERT_EQ(console.lines.size(), 1U);
  EXPECT_TRUE(console.lines[0].ends_with("[webview:app.tsx][WARN] careful\n")) << console.lines[0];
  // The console line still ends in its line break, which is cut off here to match what lines_of
  // returns.
  EXPECT_EQ(lines_of(file),
            std::vector<std::string>{console.lines[0].substr(0, console.lines[0].size() - 1)});
}

// The file never passes its limit: the full file moves aside and a fresh one starts; reopening
// continues the current file.
TEST(TextLog, RotatesTheFileBeforeItPassesItsLimit) {
  const qv::testing::TempDir dir;
  const auto file = dir / "Quorvantel Desktop.log";
  const auto rotated = dir / "Quorvantel Desktop.1.log";
  const std::string message(90, 'x');
  for (int opening = 0; opening < 2; ++opening) {
    // The log of the first pass is closed when that pass ends, so the second continues a file that
    // already has lines. A null sink leaves out the console.
    auto log = TextLog::open(file, TextLog::kDefaultFileLimit, nullptr).value();
    for (int i = 0; i < 500; ++i) {
      log->write(log::Level::Info, "t", fmt::format("{:04} {}", i, message));
    }
  }
  ASSERT_TRUE(std::filesystem::exists(rotated));
  EXPECT_LE(std::filesystem::file_size(file), TextLog::kDefaultFileLimit);
  EXPECT_LE(std::filesystem::file_size(rotated), TextLog::kDefaultFileLimit);
  // A file is set aside when the next line would not fit, so less than one 128-byte line of room
  // is left over. The allowance of 200 covers that.
  EXPECT_GT(std::filesystem::file_size(rotated), TextLog::kDefaultFileLimit - 200);
  std::vector<std::string> folder;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    folder.push_back(entry.path().filename().string());
  }
  // One older file is kept beside the current one, however much was written.
  EXPECT_EQ(folder.size(), 2U);
  const auto current = lines_of(file);
  ASSERT_FALSE(current.empty());
  EXPECT_TRUE(current.back().ends_with("0499 " + message));
  for (const auto& line : current) {
    EXPECT_TRUE(std::regex_match(line, kLine)) << line;
  }
}

TEST(TextLog, TakesTheProcesssGlibRecords) {
  const qv::testing::TempDir dir;
  Console console;
  auto log = TextLog::open(dir / "app.log", TextLog::kDefaultFileLimit, console.sink()).value();
  capture_glib_records(log);
  // The four records show how GLib's levels are mapped: critical becomes ERROR and message becomes
  // INFO. A record without a domain gets the target "glib".
  g_log("Gtk", G_LOG_LEVEL_WARNING, "a widget %s", "misbehaved");
  g_log("GLib-GIO", G_LOG_LEVEL_DEBUG, "module loaded");
  g_log("WebKit", G_LOG_LEVEL_CRITICAL, "assertion failed");
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "no domain");
  // Ends the capture before the log, the console and the folder go away, so a GLib message from a
  // later test does not end up here.
  capture_glib_records(nullptr);
  const auto lines = lines_of(dir / "app.log");
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_TRUE(lines[0].ends_with("[Gtk][WARN] a widget misbehaved")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("[GLib-GIO][DEBUG] module loaded")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("[WebKit][ERROR] assertion failed")) << lines[2];
  EXPECT_TRUE(lines[3].ends_with("[glib][INFO] no domain")) << lines[3];
  EXPECT_EQ(console.lines.size(), 4U);
}

TEST(LogPlugin, WritesThePagesRecordsToTheProductsLogFile) {
  const qv::testing::TempDir dir;
  testing::PluginHarness harness;
  auto plugin = make_log_plugin(dir.path());
  ASSERT_TRUE(plugin->setup(harness.services()));
  // Levels run from 1 for trace to 5 for error, so 3 is INFO. A location, when given, is added to
  // the target after "webview:".
  const auto logged = harness.call(*plugin, "log", {{"level", 3}, {"message", "page ready"}});
  EXPECT_TRUE(logged.ok) << logged.text;
  EXPECT_TRUE(
      harness.call(*plugin, "log", {{"level", 5}, {"message", "boom"}, {"location", "App.tsx:12"}})
          .ok);
  struct Case {
    nlohmann::json args;
    std::string error;
  };
  const Case refused[] = {
      {{{"level", 0}, {"message", "x"}},
       "invalid args `level` for command `plugin:log|log`: invalid value: integer `0`, expected a "
       "level from 1 (trace) to 5 (error)"},
      {{{"level", 1}},
       "invalid args `message` for command `plugin:log|log`: missing field `message`"},
      {{{"level", "info"}, {"message", "x"}},
       "invalid args `level` for command `plugin:log|log`: invalid type: string \"info\", expected "
       "i32"},
  };
  for (const auto& c : refused) {
    const auto answer = harness.call(*plugin, "log", c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, c.error);
  }
  capture_glib_records(nullptr);
  const auto lines = lines_of(dir / "Quorvantel Desktop.log");
  // The refused calls left no line behind: just the two accepted records are in the file.
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_TRUE(lines[0].ends_with("[webview][INFO] page ready")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("[webview:App.tsx:12][ERROR] boom")) << lines[1];
}

}  // namespace
}  // namespace qv::shell
