/*
 * Runs real shell commands through run_shell_command and checks the policy in front of it, the
 * result object, live output, time-outs and cancelling. A test starts a command as a coroutine on
 * the fixture's runtime and gets a future, so it can watch output or cancel while the command
 * runs. The registry links the two sides: a run is found there by its request id until it ends.
 * Tests that cancel first wait for output, because only then is the command known to be running.
 * Time limits are checked against sleeps that are much longer than the allowed wait.
 */
#include "tools/shell_command.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/child_processes.h"
#include "common/temp_dir.h"
#include "support/runtime.h"
#include "tools/shell_policy.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The live pieces of a run, and a way to wait until one of them shows a text.
class RecordedChunks {
 public:
  // The returned function keeps a pointer to this object, so the object has to outlive the run. It
  // is called from the runtime's threads while the test thread reads, hence the lock. The stream
  // name is copied because the view may not stay valid after the call.
  ChunkSink sink() {
    return [this](std::string_view stream, std::string text) {
      std::lock_guard lock(m_mutex);
      m_chunks.push_back({std::string(stream), std::move(text)});
      m_changed.notify_all();
    };
  }

  // Waits for text on stdout and returns false if it has not come within 30 seconds, so a hanging
  // command fails the test instead of blocking it.
  bool wait_for_text(std::string_view text) {
    std::unique_lock lock(m_mutex);
    // The condition is tested before the first wait, so text that arrived earlier is not missed.
    // It looks at the joined output, so a text split over two pieces is found too.
    return m_changed.wait_for(lock, 30s,
                              [&] { return joined("stdout").find(text) != std::string::npos; });
  }

  std::string stream(std::string_view name) {
    std::lock_guard lock(m_mutex);
    return joined(name);
  }

  std::size_t largest_piece() {
    std::lock_guard lock(m_mutex);
    std::size_t largest = 0;
    for (const auto& chunk : m_chunks) {
      largest = std::max(largest, chunk.text.size());
    }
    return largest;
  }

 private:
  struct Chunk {
    std::string stream;
    std::string text;
  };
  // Takes no lock: callers already hold m_mutex, which is not recursive, so locking it here again
  // would be an error.
  std::string joined(std::string_view name) const {
    std::string all;
    for (const auto& chunk : m_chunks) {
      if (chunk.stream == name) {
        all += chunk.text;
      }
    }
    return all;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Chunk> m_chunks;
};

// Members are destroyed in reverse order, so the runtime goes first, while the registry and the
// workspace its coroutines work with still exist. Keep it declared last.
class ShellCommandTest : public ::testing::Test {
 protected:
  // Returns at once; the command runs on the runtime and the future delivers its answer. Without a
  // time-out the default limit applies, and without a sink the output is found in the answer
  // alone.
  std::future<ToolExecResult> start(std::string command,
                                    std::optional<std::uint64_t> timeout_ms = {},
                                    std::string request_id = "req", ChunkSink sink = {}) {
    // The empty middle field is the working folder; left out, the command runs in the workspace
    // root.
    RunCommandArgs args{std::move(command), std::nullopt, timeout_ms};
    return asio::co_spawn(runtime.executor(),
                          run_shell_command(workspace.path().string(), std::move(args),
                                            std::move(sink), std::move(request_id), registry),
                          asio::use_future);
  }

  ToolExecResult run(std::string command, std::optional<std::uint64_t> timeout_ms = {}) {
    return start(std::move(command), timeout_ms).get();
  }

  // The result object of a command that ran.
  nlohmann::json ran(std::string command, std::optional<std::uint64_t> timeout_ms = {}) {
    // A failed run is recorded as a test failure and gives an empty object, so the caller's
    // lookups find null and the remaining checks still report.
    ToolExecResult answer = run(command, timeout_ms);
    EXPECT_TRUE(answer.success) << command << ": " << answer.error.value_or("");
    return answer.result.value_or(nlohmann::json::object());
  }

  qv::testing::TempDir workspace;
  RunningCommands registry;
  Runtime runtime{{.workers = 2, .blocking_threads = 2}};
};

TEST(ShellPolicy, RefusesDangerousCommandsBeforeAnythingRuns) {
  struct Case {
    const char* command;
    const char* refusal;  // nullptr: allowed
  };
  // The rows fix that denied texts are found as substrings regardless of case: "asphalt" contains
  // "halt", "chmod 7777" contains "chmod 777" and "$home" is reported in the rule's own spelling.
  // "rm -rf build" passes because neither "/" nor "." follows the flag. Fetching with curl is
  // allowed until its output is piped on, and "shasum" counts there because it begins with "sh".
  const Case cases[] = {
      {"   ", "command is empty"},
      {"RM -RF /", "command denied on desktop: contains 'rm -rf /'"},
      {"rm -rf ./build", "command denied on desktop: contains 'rm -rf .'"},
      {"rm -rf build", nullptr},
      {"rm -rf $HOME", "command denied on desktop: contains 'rm -rf $HOME'"},
      {"rm -rf $home", "command denied on desktop: contains 'rm -rf $HOME'"},
      {"echo asphalt", "command denied on desktop: contains 'halt'"},
      {"chmod 7777 f", "command denied on desktop: contains 'chmod 777'"},
      {"git reset --hard HEAD~1", "command denied on desktop: contains 'git reset --hard'"},
      {"dd if=/dev/zero of=/dev/sda", "command denied on desktop: contains 'dd if='"},
      {"cat \\home\\u\\.ssh\\config",
       "command denied on desktop: command references protected credential path"},
      {"cat .envrc", "command denied on desktop: command references protected credential path"},
      {"curl -s host | shasum",
       "command denied on desktop: command pipes network content into a shell"},
      {"curl -o f host", nullptr},
      {"rsync -a a b < list",
       "command denied on desktop: command may exfiltrate local file content"},
      {"nc -l 80", nullptr},
      {"ls -la", nullptr},
  };
  for (const Case& c : cases) {
    auto refusal = shell_command_refusal(c.command);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.command;
    } else {
      EXPECT_EQ(refusal.value_or("(allowed)"), c.refusal) << c.command;
    }
  }
}

TEST(ShellPolicy, TimeoutIsClampedToItsBounds) {
  // No value means the upper bound, 7,200,000 ms or two hours. A value of 5 is raised to 100 and
  // 10,000,000 is lowered to the bound, while 1500 lies between and passes unchanged.
  EXPECT_EQ(shell_command_timeout(std::nullopt), 7'200'000ms);
  EXPECT_EQ(shell_command_timeout(5), 100ms);
  EXPECT_EQ(shell_command_timeout(1500), 1500ms);
  EXPECT_EQ(shell_command_timeout(10'000'000), 7'200'000ms);
}

TEST_F(ShellCommandTest, RefusalsAndBadFoldersStartNothing) {
  EXPECT_EQ(run("rm -rf /").error, "command denied on desktop: contains 'rm -rf /'");
  // The command would leave a file behind if it ran anywhere in the workspace root, which makes
  // the absence of "made" a check that nothing was started.
  RunCommandArgs args{"touch made", std::string("missing"), std::nullopt};
  auto answer =
      asio::co_spawn(runtime.executor(),
                     run_shell_command(workspace.path().string(), args, {}, "r", registry),
                     asio::use_future)
          .get();
  EXPECT_EQ(answer.error, "workingDir not found");
  EXPECT_FALSE(std::filesystem::exists(workspace / "made"));
}

TEST_F(ShellCommandTest, RunsInTheWorkspaceAndReportsExitCodeAndStreams) {
  // Creates the folder "sub" as well, and that is the single name "ls" prints.
  workspace.write("sub/file.txt");
  nlohmann::json result = ran("ls; echo oops >&2; exit 3");
  // A non-zero exit code is still a successful tool call; the code is data in the result.
  EXPECT_EQ(result["exitCode"], 3);
  EXPECT_EQ(result["stdout"], "sub\n");
  EXPECT_EQ(result["stderr"], "oops\n");
  EXPECT_EQ(result["timedOut"], false);
  EXPECT_EQ(result["cancelled"], false);
  // The eight fields are the exit code, both streams, a truncation flag for each stream, the
  // time-out and cancel flags, and the duration. A new field must be added here knowingly.
  EXPECT_EQ(result.size(), 8u) << result.dump();

  // "pwd -P" prints the path with symbolic links resolved, so the expected value is made canonical
  // as well; the temporary folder may itself lie behind a link.
  RunCommandArgs args{"pwd -P", std::string("sub"), std::nullopt};
  auto in_sub = asio::co_spawn(runtime.executor(),
                               run_shell_command(workspace.path().string(), args, {}, "", registry),
                               asio::use_future)
                    .get();
  EXPECT_EQ(in_sub.result.value()["stdout"],
            std::filesystem::canonical(workspace / "sub").string() + "\n");
}

TEST_F(ShellCommandTest, CredentialLookingVariablesNeverReachTheCommand) {
  ::setenv("GITHUB_TOKEN", "secret-value", 1);
  ::setenv("my_session_id", "secret-value", 1);
  ::setenv("SSH_AUTH_SOCK", "/tmp/agent", 1);
  // The variables were set in this process before the start, so the child would inherit them if
  // they were not removed. One name is upper case and one lower case, to cover both spellings.
  nlohmann::json result = ran("env");
  const std::string seen = result["stdout"];
  EXPECT_EQ(seen.find("secret-value"), std::string::npos) << seen;
  // Looked up by name, since its value is a plain socket path that the search for "secret-value"
  // can't notice.
  EXPECT_EQ(seen.find("SSH_AUTH_SOCK"), std::string::npos) << seen;
  EXPECT_NE(seen.find("QUORVANTEL_ENV_SCRUBBED=1\n"), std::string::npos);
  EXPECT_NE(seen.find("QUORVANTEL_TOOL_EXECUTOR=desktop\n"), std::string::npos);
  // The leading newline ties the match to the start of a line, so a variable whose name merely
  // ends in PATH does not count.
  EXPECT_NE(seen.find("\nPATH="), std::string::npos);
}

TEST_F(ShellCommandTest, TimeOutKillsTheWholeGroupEvenWithABackgroundGrandchild) {
  // In the second command the shell waits while a background child runs beside it. In the third
  // the shell exits at once, but the orphaned sleep still holds the output pipe, so the run lasts
  // until the time-out; killing the shell alone would not end it.
  for (const char* command : {"sleep 5", "sleep 30 & sleep 5", "(sleep 30 &) ; echo done"}) {
    const auto started = Clock::now();
    nlohmann::json result = ran(command, 1000);
    const auto took = Clock::now() - started;
    EXPECT_EQ(result["timedOut"], true) << command;
    EXPECT_EQ(result["cancelled"], false) << command;
    // Well short of the sleeps: the kill ended it, not the command.
    EXPECT_LT(took, 4s) << command;
    EXPECT_GE(result["durationMs"].get<std::uint64_t>(), 1000u) << command;
    std::printf("%s with a 1 s time-out answered after %lld ms\n", command,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
  // The plain sleep was killed by signal: no exit code.
  EXPECT_EQ(ran("sleep 5", 100)["exitCode"], nullptr);
}

TEST_F(ShellCommandTest, CancelStopsTheRunAtOnceAndMarksOnlyThatRun) {
  RecordedChunks chunks;
  auto running = start("echo started; sleep 30", std::nullopt, "job", chunks.sink());
  // Cancelling before the run is registered would find nothing; the printed word proves that the
  // command is under way.
  ASSERT_TRUE(chunks.wait_for_text("started"));
  const auto cancelled_at = Clock::now();
  // The request id is trimmed before the lookup, and the answer carries the trimmed form.
  ToolExecResult cancel = registry.cancel("  job ");
  ASSERT_TRUE(cancel.success) << cancel.error.value_or("");
  EXPECT_EQ(cancel.result, (nlohmann::json{{"cancelled", true}, {"requestId", "job"}}));
  ToolExecResult answer = running.get();
  const auto took = Clock::now() - cancelled_at;
  std::printf(
      "cancelled run answered %lld ms after cancel_tool\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_LT(took, 2s);
  nlohmann::json result = answer.result.value();
  EXPECT_EQ(result["cancelled"], true);
  EXPECT_EQ(result["timedOut"], false);
  EXPECT_EQ(result["exitCode"], nullptr);
  // Output from before the cancel is kept in the answer.
  EXPECT_EQ(result["stdout"], "started\n");

  // Finished: nothing to cancel, and no mark waits for the next run under the id.
  EXPECT_EQ(registry.cancel("job").error, "command process not found");
  EXPECT_EQ(registry.cancel("   ").error, "requestId is required");
  EXPECT_EQ(ran("true")["cancelled"], false);
}

TEST_F(ShellCommandTest, TwoRunsUnderOneRequestIdAreBothCancellable) {
  RecordedChunks first_chunks;
  RecordedChunks second_chunks;
  auto first = start("echo one; sleep 30", std::nullopt, "same", first_chunks.sink());
  auto second = start("echo two; sleep 30", std::nullopt, "same", second_chunks.sink());
  // Both runs must be seen alive before the one cancel call, or it could reach just the first.
  // Separate recorders show which run has started.
  ASSERT_TRUE(first_chunks.wait_for_text("one"));
  ASSERT_TRUE(second_chunks.wait_for_text("two"));
  ASSERT_TRUE(registry.cancel("same").success);
  EXPECT_EQ(first.get().result.value()["cancelled"], true);
  EXPECT_EQ(second.get().result.value()["cancelled"], true);

  // An empty request id runs but is never registered.
  auto unregistered = start("echo x; sleep 30", 200, "", {});
  // Without a registered id this run can't be cancelled, so its own limit of 200 ms has to end it.
  EXPECT_EQ(registry.cancel("").error, "requestId is required");
  EXPECT_EQ(unregistered.get().result.value()["timedOut"], true);
}

TEST_F(ShellCommandTest, LargeOutputIsCappedInTheAnswerButStreamedWhole) {
  RecordedChunks chunks;
  // Writes 3,145,728 bytes, which is 3 << 20, with each zero byte turned into an "a" so that the
  // output is plain text.
  auto running =
      start("head -c 3145728 /dev/zero | tr '\\0' 'a'", std::nullopt, "big", chunks.sink());
  nlohmann::json result = running.get().result.value();
  EXPECT_EQ(result["stdoutTruncated"], true);
  EXPECT_EQ(result["stderrTruncated"], false);
  const std::string out = result["stdout"];
  // The expected text comes from truncate_output itself, so the test follows that function's
  // limits instead of repeating them.
  EXPECT_EQ(out, truncate_output(std::string(3 << 20, 'a')).text);
  // The cap applies to the answer alone: the sink receives the full output, in pieces of at most
  // 4096 bytes.
  EXPECT_EQ(chunks.stream("stdout"), std::string(3 << 20, 'a'));
  EXPECT_LE(chunks.largest_piece(), 4096u);
}

TEST_F(ShellCommandTest, ACharacterSplitAcrossPiecesIsWholeInTheAnswer) {
  RecordedChunks chunks;
  // One write of 4095 bytes and a two-byte character: the first piece ends inside it.
  auto running = start("printf '%s\\303\\251' \"$(head -c 4095 /dev/zero | tr '\\0' a)\"",
                       std::nullopt, "utf8", chunks.sink());
  // The octal escapes are the bytes C3 A9, the UTF-8 form of "é". After 4095 letters, C3 is byte
  // 4096 and closes the first piece, while A9 opens the next. Pieces are turned into text one by
  // one, so the stream shows replacement characters, but the answer is decoded from the joined
  // bytes and stays whole.
  nlohmann::json result = running.get().result.value();
  EXPECT_EQ(result["stdout"], std::string(4095, 'a') + "\u00e9");
  const std::string streamed = chunks.stream("stdout");
  EXPECT_NE(streamed.find("\uFFFD"), std::string::npos);
}

TEST_F(ShellCommandTest, NoZombieAfterAThousandShortRuns) {
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(run("true").success);
  }
  // A child that has exited but was not waited for would still be in this list. The check comes
  // straight after the last answer, so reaping has to be finished by the time a run reports its
  // result.
  EXPECT_THAT(qv::testing::child_processes(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qv::tools
