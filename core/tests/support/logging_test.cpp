/*
 * Captures log output in memory to check the JSON line format, and separately tests the filter
 * that decides which events pass. Each logger is built from a parsed filter and a sink; events go
 * in through write, and a passing one reaches the sink as a single JSON line. Spans come from
 * scope objects that are not handed to the logger, so their lifetime decides which events carry
 * them. The filter can also be read from the environment, where a bad value gives way to a
 * default.
 */
#include "support/logging.h"

#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qv::log {
namespace {

using nlohmann::ordered_json;

// Holds a logger's output for later checks. The sink keeps a pointer to this object, so it must
// outlive the logger; each test therefore declares it first.
struct CapturedLines {
  std::mutex mutex;
  std::vector<std::string> lines;

  LineSink sink() {
    return [this](std::string_view line) {
      // The guard lets the sink be called from several threads; readers of lines take no lock, so
      // look at them only once writing has ended.
      const std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
  // ordered_json keeps keys in written order, which the key order checks rely on; plain json would
  // sort them. An index past the end throws through at.
  ordered_json record(std::size_t i) { return ordered_json::parse(lines.at(i)); }
};

std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST(JsonLogger, EventOutsideSpansHasExactlyFourKeysInOrder) {
  CapturedLines out;
  JsonLogger logger(*LogFilter::parse("trace"), out.sink());
  logger.write(Level::Warn, "quorvantel_desktop::commands::system", "system_notify failed",
               {{"error", "no bus"}, {"attempt", 2}});

  ASSERT_EQ(out.lines.size(), 1U);
  EXPECT_EQ(out.lines[0].back(), '\n');
  EXPECT_EQ(out.lines[0].find('\n'), out.lines[0].size() - 1) << "one record, one line";
  const auto record = out.record(0);
  EXPECT_EQ(keys_of(record), (std::vector<std::string>{"timestamp", "level", "fields", "target"}));
  EXPECT_EQ(record["level"], "WARN");
  EXPECT_EQ(record["target"], "quorvantel_desktop::commands::system");
  EXPECT_EQ(keys_of(record["fields"]), (std::vector<std::string>{"message", "error", "attempt"}));
  EXPECT_EQ(record["fields"]["message"], "system_notify failed");
  EXPECT_EQ(record["fields"]["attempt"], 2);
}

TEST(JsonLogger, TimestampIsUtcWithMicroseconds) {
  CapturedLines out;
  JsonLogger logger(*LogFilter::parse("info"), out.sink());
  logger.write(Level::Info, "x", "m", {});
  const std::string timestamp = out.record(0)["timestamp"];
  EXPECT_TRUE(
      std::regex_match(timestamp, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z)")))
      << timestamp;
}

TEST(JsonLogger, SpansNameInnermostAndListOutermostFirst) {
  CapturedLines out;
  JsonLogger logger(*LogFilter::parse("trace"), out.sink());
  {
    // Both spans end with this block, inner first, so the later event must have no span key.
    const Span outer("ws_connect", {{"generation", 3}});
    const Span inner("send_hello");
    logger.write(Level::Info, "quorvantel_desktop::ws_client", "hello sent", {});
  }
  logger.write(Level::Info, "quorvantel_desktop::ws_client", "after", {});

  const auto inside = out.record(0);
  EXPECT_EQ(keys_of(inside),
            (std::vector<std::string>{"timestamp", "level", "fields", "target", "span", "spans"}));
  EXPECT_EQ(inside["span"], ordered_json({{"name", "send_hello"}}));
  ASSERT_EQ(inside["spans"].size(), 2U);
  EXPECT_EQ(keys_of(inside["spans"][0]), (std::vector<std::string>{"generation", "name"}));
  EXPECT_EQ(inside["spans"][0]["name"], "ws_connect");
  EXPECT_EQ(inside["spans"][1]["name"], "send_hello");
  EXPECT_FALSE(out.record(1).contains("span"));
}

TEST(JsonLogger, InvalidUtf8NeverCostsTheRecord) {
  CapturedLines out;
  JsonLogger logger(*LogFilter::parse("info"), out.sink());
  // One string holds a byte that can't occur in UTF-8, the other a sequence cut after its lead
  // byte; neither may make the write fail.
  logger.write(Level::Error, "t", "bad \xff byte", {{"path", "a\xc3"}});
  ASSERT_EQ(out.lines.size(), 1U);
  EXPECT_EQ(out.record(0)["fields"]["message"], "bad \xEF\xBF\xBD byte");
}

TEST(JsonLogger, LinesFromManyThreadsStayWhole) {
  CapturedLines out;
  JsonLogger logger(*LogFilter::parse("info"), out.sink());
  std::vector<std::thread> threads;
  // Eight threads times 200 events give the 1600 lines expected below; a line mixed with another
  // would most likely no longer parse as one JSON value.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < 200; ++i) {
        logger.write(Level::Info, "t", std::string(100, static_cast<char>('a' + t)), {{"i", i}});
      }
    });
  }
  // All threads must end before lines is read below without the lock.
  for (auto& thread : threads) {
    thread.join();
  }
  ASSERT_EQ(out.lines.size(), 1600U);
  for (const auto& line : out.lines) {
    EXPECT_TRUE(ordered_json::accept(line)) << line;
  }
}

struct FilterCase {
  const char* directives;
  Level level;
  const char* target;
  bool passes;
};

TEST(LogFilter, DecidesPerTargetAndLevel) {
  // With info,quorvantel_desktop=debug, a debug event from the program's ws_client matches the
  // named target and passes, while one from hyper::client falls back to info and is dropped.
  // Numbers work as levels too: 2 lets warn through but not info.
  const FilterCase cases[] = {
      // The default: everything at info, the program's own modules at debug.
      FilterCase{"info,quorvantel_desktop=debug", Level::Debug, "quorvantel_desktop::ws_client",
                 true},
      FilterCase{"info,quorvantel_desktop=debug", Level::Trace, "quorvantel_desktop", false},
      FilterCase{"info,quorvantel_desktop=debug", Level::Debug, "hyper::client", false},
      FilterCase{"info,quorvantel_desktop=debug", Level::Info, "hyper::client", true},
      // "warn" suppresses the program's info events.
      FilterCase{"warn", Level::Info, "quorvantel_desktop::commands::system", false},
      FilterCase{"warn", Level::Warn, "quorvantel_desktop::commands::system", true},
      FilterCase{"warn", Level::Error, "anything", true},
      // The most specific target wins over the general level, in either order.
      FilterCase{"quorvantel_desktop::ws_client=off,debug", Level::Error,
                 "quorvantel_desktop::ws_client", false},
      FilterCase{"debug,quorvantel_desktop=error", Level::Warn, "quorvantel_desktop::x", false},
      FilterCase{"debug,quorvantel_desktop=error", Level::Debug, "other", true},
      // A bare target enables all of its levels; others stay off.
      FilterCase{"mobile_preview", Level::Trace, "mobile_preview", true},
      FilterCase{"mobile_preview", Level::Error, "quorvantel_desktop", false},
      // An empty filter has no directives and lets nothing through.
      FilterCase{"", Level::Error, "quorvantel_desktop", false},
      // Case, blanks and empty pieces are tolerated; a later twin replaces an earlier one.
      FilterCase{" INFO ,, ", Level::Info, "x", true},
      FilterCase{"info,warn", Level::Info, "x", false}, FilterCase{"2", Level::Warn, "x", true},
      FilterCase{"2", Level::Info, "x", false}};
  for (const auto& c : cases) {
    const auto filter = LogFilter::parse(c.directives);
    ASSERT_TRUE(filter.has_value()) << c.directives;
    EXPECT_EQ(filter->enabled(c.level, c.target), c.passes)
        << c.directives << " / " << level_name(c.level) << " / " << c.target;
  }
}

TEST(LogFilter, MalformedDirectivesAreRejected) {
  for (const char* text : {"loud!", "x=loud", "=info", "a b=info", "x[span]=debug", "x=", "x=6"}) {
    EXPECT_FALSE(LogFilter::parse(text).has_value()) << text;
  }
}

class LogFilterEnvironment : public testing::Test {
 protected:
  // The variable belongs to the whole process, so it is cleared after each test to keep it from
  // reaching the next.
  void TearDown() override { unsetenv(LogFilter::kEnvVariable); }
};

TEST_F(LogFilterEnvironment, UnsetOrGarbageFallsBackToTheDefault) {
  // The cast gives all three entries one type; a bare nullptr would stop the list's type from
  // being deduced. Null here means unset.
  for (const char* value : {static_cast<const char*>(nullptr), "loud!!", "info\xff"}) {
    if (value == nullptr) {
      unsetenv(LogFilter::kEnvVariable);
    } else {
      setenv(LogFilter::kEnvVariable, value, 1);
    }
    const auto filter = LogFilter::from_environment();
    EXPECT_TRUE(filter.enabled(Level::Debug, "quorvantel_desktop::tools"));
    EXPECT_FALSE(filter.enabled(Level::Debug, "other"));
    EXPECT_TRUE(filter.enabled(Level::Info, "other"));
  }
}

TEST_F(LogFilterEnvironment, ValidValueIsUsedUnchangedAndEmptyCountsAsSet) {
  setenv(LogFilter::kEnvVariable, "warn", 1);
  EXPECT_FALSE(LogFilter::from_environment().enabled(Level::Info, "quorvantel_desktop"));
  // An empty value is a valid filter with no directives, so even errors are blocked; falling back
  // to the default would let them through.
  setenv(LogFilter::kEnvVariable, "", 1);
  EXPECT_FALSE(LogFilter::from_environment().enabled(Level::Error, "quorvantel_desktop"));
}

}  // namespace
}  // namespace qv::log
