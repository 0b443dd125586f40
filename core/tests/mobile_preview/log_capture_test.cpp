/*
 * Checks how Expo output turns into log events and a bounded buffer of recent lines. The buffer is
 * first driven directly, by count and by bytes. The fixture then covers the whole path: a thread
 * writes bytes into a pipe, the pump coroutine splits them into lines, sends each captured line
 * through the recorder and stores it in the shared buffer. Tests compare what was sent with what
 * was kept, and these differ once a limit is passed. Both are read after the pump has returned.
 */
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/async_run.h"
#include "common/captured_log.h"
#include "mobile_preview/log_pump.h"
#include "support/fd_write.h"

namespace qv::mobile_preview {
namespace {

TEST(RecentLog, KeepsTheNewestLinesWithinBothLimits) {
  RecentLogBuffer by_count;
  for (int i = 0; i < 4001; ++i) {
    recent_log_push(by_count, "line " + std::to_string(i));
  }
  EXPECT_EQ(by_count.lines.size(), 4000U);
  EXPECT_EQ(by_count.lines.front(), "line 1");
  EXPECT_EQ(by_count.lines.back(), "line 4000");

  RecentLogBuffer by_bytes;
  recent_log_push(by_bytes, std::string(600'000, 'a'));
  recent_log_push(by_bytes, std::string(400'000, 'b'));
  EXPECT_EQ(by_bytes.lines.size(), 2U) << "exactly 1,000,000 bytes fit";
  EXPECT_EQ(by_bytes.total_bytes, 1'000'000U);
  // The total would be 1,000,001, so the 600,000-byte line is dropped, leaving 400,000 + 1.
  recent_log_push(by_bytes, "c");
  EXPECT_EQ(by_bytes.lines.size(), 2U);
  EXPECT_EQ(by_bytes.total_bytes, 400'001U);

  // Making room removes the older lines and then the new one too, as it exceeds the limit by
  // itself.
  recent_log_push(by_bytes, std::string(1'000'001, 'd'));
  EXPECT_TRUE(by_bytes.lines.empty()) << "a line over the limit leaves nothing";
  EXPECT_EQ(by_bytes.total_bytes, 0U);
}

// One stream pumped from a pipe this test writes, its events recorded.
class Pump : public ::testing::Test {
 protected:
  struct Event {
    std::string stream;
    std::string line;
  };

  // Writes bytes into a fresh pipe, closes it, and pumps it to its end.
  void pump(const std::string& bytes, std::string_view stream = "stdout") {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Written from a thread of its own: more than a pipe holds.
    std::thread writer([fd = fds[1], bytes] {
      (void)write_all(fd, bytes);
      ::close(fd);
    });
    // The pipe object takes over the read end, so only the write end is closed by hand. That close
    // is what gives the pump its end of stream.
    boost::asio::readable_pipe pipe(m_runtime.executor(), fds[0]);
    testing::run_task(m_runtime,
                      pump_expo_log(recorder(), "/work/app", std::move(pipe), m_logs, stream));
    writer.join();
  }

  EmitPreviewEvent recorder() {
    return [this](std::string_view name, const nlohmann::ordered_json& payload) {
      EXPECT_EQ(name, kLogEvent);
      EXPECT_EQ(payload["projectRoot"], "/work/app");
      const std::lock_guard lock(m_mutex);
      m_events.push_back({payload["stream"], payload["line"]});
    };
  }

  // Reads without the mutex, so call it only after pump() has returned.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const auto& event : m_events) {
      lines.push_back(event.line);
    }
    return lines;
  }

  // Dereferences the lock without a check: the pump must have released the buffer.
  std::vector<std::string> kept() {
    auto logs = m_logs->try_lock();
    return {(*logs)->lines.begin(), (*logs)->lines.end()};
  }

  Runtime m_runtime;
  std::shared_ptr<AsyncMutex<RecentLogBuffer>> m_logs =
      std::make_shared<AsyncMutex<RecentLogBuffer>>();
  std::mutex m_mutex;
  std::vector<Event> m_events;
};

// A carriage return is removed only directly before a line feed; an empty line still counts, and
// the end of the stream completes the last line.
TEST_F(Pump, LineEndingsAndTheLastLine) {
  pump("first\r\n\nthird\rstill third\nno final line feed");
  const std::vector<std::string> expected = {"first", "", "third\rstill third",
                                             "no final line feed"};
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(kept(), expected);
}

TEST_F(Pump, ThousandsOfLinesKeepTheNewest) {
  std::string text;
  for (int i = 0; i < 4001; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  pump(text, "stderr");
  EXPECT_EQ(m_events.size(), 4001U);
  EXPECT_EQ(m_events.front().stream, "stderr");
  const auto buffered = kept();
  ASSERT_EQ(buffered.size(), 4000U);
  EXPECT_EQ(buffered.front(), "line 1");
}

// The oversized line also pushes "before" out of the buffer, so nothing is kept although both
// events were sent.
TEST_F(Pump, ALineOverTheByteLimitIsSentButNotKept) {
  pump("before\n" + std::string(1'000'001, 'x') + "\n");
  ASSERT_EQ(m_events.size(), 2U);
  EXPECT_EQ(m_events[1].line.size(), 1'000'001U);
  EXPECT_TRUE(kept().empty());
}

TEST_F(Pump, AnEndlessLineIsCutAtWholeCharacters) {
  // "é" is two bytes: the cut falls inside one and keeps the character before it whole.
  std::string endless = "a";
  // After the leading "a" each two-byte character starts at an odd offset, so the even limit
  // splits one. The cut backs up by one byte, and the rest of the line produces no event.
  while (endless.size() < kMaxLogLineBytes + 10) {
    endless += "é";
  }
  pump(endless + "\nnext\n");
  ASSERT_EQ(m_events.size(), 2U);
  EXPECT_EQ(m_events[0].line.size(), kMaxLogLineBytes - 1);
  EXPECT_EQ(m_events[1].line, "next");
}

TEST_F(Pump, TextThatIsNotUtf8EndsTheCaptureButNotTheRead) {
  testing::capture_log();
  // Counted before pumping, so that the wait below ignores lines logged earlier.
  const auto before = testing::captured_log_lines().size();
  // Far more than a pipe holds after the bad line: the writer finishes only if the pump goes
  // on reading.
  pump("good\nbad \xff\xfe line\n" + std::string(1 << 20, 'z') + "\nafter\n", "stderr");
  EXPECT_EQ(lines(), std::vector<std::string>{"good"});
  EXPECT_TRUE(testing::wait_for_log_line("log pump read error", before));
  EXPECT_NE(testing::captured_log_text().find(R"("stream":"stderr")"), std::string::npos);
}

}  // namespace
}  // namespace qv::mobile_preview
