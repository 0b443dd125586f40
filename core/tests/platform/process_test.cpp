/*
 * Runs real child programs and checks what they receive, what they report and that none outlives
 * its owner. The simpler tests build options with shell() and go through run_to_completion, which
 * feeds input, gathers both streams and returns the exit status. The others hold a Process from
 * spawn and drive its coroutines on an io_context through run_here. Several end by expecting an
 * empty child_processes() list, so a child left behind fails the test even when its output was
 * right.
 */
#include "platform/process.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/child_processes.h"
#include "common/temp_dir.h"

namespace qv {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using ::testing::IsEmpty;

// The trailing "sh" becomes $0 of the script, so whatever a test appends to args arrives as $1, $2
// and so on.
ProcessOptions shell(std::string script, Environment environment = {{"PATH", "/usr/bin:/bin"}}) {
  ProcessOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", std::move(script), "sh"};
  options.environment = std::move(environment);
  return options;
}

// A failed start is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with an empty output.
ProcessOutput run_ok(ProcessOptions options, std::optional<std::string> input = {},
                     std::size_t stdout_limit = kKeepAllOutput) {
  auto output = run_to_completion(std::move(options), std::move(input), stdout_limit);
  EXPECT_TRUE(output.ok()) << output.error().message();
  return output.ok() ? output.value() : ProcessOutput{};
}

// Runs task on a private io_context on this thread to its end.
template <class T>
T run_here(asio::io_context& context, asio::awaitable<T> task) {
  auto result = asio::co_spawn(context, std::move(task), asio::use_future);
  context.run();
  // run() leaves the context stopped once its work is done. Without the restart a second run_here
  // on the same context, as in the cancellation test, would return at once and get() would wait
  // forever.
  context.restart();
  return result.get();
}

TEST(Process, ChildGetsExactlyTheArgumentsEnvironmentAndFolderGiven) {
  testing::TempDir dir;
  ProcessOptions options;
  options.program = "env";  // found through the child's PATH below, not ours
  options.environment = {{"PATH", "/usr/bin:/bin"}, {"ONLY", "this one"}};
  options.working_dir = dir.path().string();
  // env prints its environment in the order it received it, so this also fixes that the variables
  // arrive as ONLY before PATH, although PATH was given first.
  EXPECT_EQ(run_ok(options).stdout_text, "ONLY=this one\nPATH=/usr/bin:/bin\n");

  // pwd -P prints the path with symbolic links resolved, which is why the expected folder goes
  // through canonical().
  options = shell(R"sh(printf '%s|%s|%s' "$1" "$2" "$(pwd -P)")sh");
  options.args.insert(options.args.end(), {"two words", "it's \"quoted\""});
  options.working_dir = dir.path().string();
  EXPECT_EQ(run_ok(options).stdout_text,
            "two words|it's \"quoted\"|" + std::filesystem::canonical(dir.path()).string());
}

TEST(Process, ReportsExitCodeSignalAndBothStreams) {
  ProcessOutput exited = run_ok(shell("echo out; echo err >&2; exit 3"));
  EXPECT_EQ(exited.status.code, 3);
  EXPECT_EQ(exited.status.signal, std::nullopt);
  EXPECT_EQ(exited.stdout_text, "out\n");
  EXPECT_EQ(exited.stderr_text, "err\n");

  // $$ is the shell's own process id, so the direct child dies by the signal. Code and signal
  // exclude each other: here the code is empty, above the signal is.
  ProcessOutput signalled = run_ok(shell("kill -TERM $$"));
  EXPECT_EQ(signalled.status.code, std::nullopt);
  EXPECT_EQ(signalled.status.signal, SIGTERM);
}

TEST(Process, StartFailuresAreTheSystemsErrors) {
  struct Case {
    const char* name;
    ProcessOptions options;
    int error;
  };
  ProcessOptions missing_program;
  missing_program.program = "/nonexistent/program";
  ProcessOptions not_on_path;
  not_on_path.program = "env";
  not_on_path.environment = {{"PATH", "/nonexistent"}};
  ProcessOptions missing_folder = shell("true");
  // The program itself exists here, so ENOENT can only come from the folder.
  missing_folder.working_dir = "/nonexistent/folder";
  const Case cases[] = {{"missing program", missing_program, ENOENT},
                        {"bare name not on the child's PATH", not_on_path, ENOENT},
                        {"missing working folder", missing_folder, ENOENT}};
  for (const Case& c : cases) {
    auto output = run_to_completion(c.options);
    ASSERT_FALSE(output.ok()) << c.name;
    EXPECT_EQ(output.error().value(), c.error) << c.name;
  }
  EXPECT_THAT(testing::child_processes(), IsEmpty());
}

TEST(Process, ChildStartsWithDefaultSignalsEmptyMaskAndNoStrayDescriptors) {
  // What a desktop program typically has that a child must not inherit: an ignored SIGPIPE, a
  // blocked signal in the starting thread, an open descriptor without close-on-exec.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  // The signal mask belongs to the calling thread and a new process inherits it, so the block must
  // be in place before the child is started.
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  // F_DUPFD returns the lowest free descriptor from 100 up and leaves close-on-exec off. A number
  // that high is unlikely to clash with one the child's shell opens for itself.
  int stray = ::fcntl(::open("/dev/null", O_RDONLY), F_DUPFD, 100);
  ASSERT_GE(stray, 100);

  // glibc's posix_spawn leaves its two internal real-time signals (32, 33) ignored; only the
  // classic signals matter to what children do.
  ProcessOptions options;
  options.program = "/bin/grep";
  options.args = {"-E", "^Sig(Blk|Ign)", "/proc/self/status"};
  // Signal n is bit n-1 of these masks, so 32 and 33 are bits 31 and 32, which gives 0x180000000.
  // An inherited SIGINT (2) would add 0x2 to SigIgn, SIGPIPE (13) would add 0x1000, and a blocked
  // SIGUSR1 (10) would show as 0x200 in SigBlk.
  EXPECT_EQ(run_ok(options).stdout_text, "SigBlk:\t0000000000000000\nSigIgn:\t0000000180000000\n");
  EXPECT_EQ(run_ok(shell("test -e /proc/$$/fd/" + std::to_string(stray) +
                         " && echo open || echo "
                         "closed"))
                .stdout_text,
            "closed\n");
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  std::signal(SIGINT, SIG_DFL);
}

TEST(Process, InputIsFedWhileOutputIsReadSoLargeVolumesNeverDeadlock) {
  // Larger than any pipe buffer both ways.
  std::string input(4 << 20, 'x');
  ProcessOptions options;
  options.program = "/bin/cat";
  // cat writes while it reads. If all 4 MiB were written before any output was read, cat would
  // block on its full output pipe, stop reading, and both sides would wait for each other.
  ProcessOutput output = run_ok(options, input);
  EXPECT_EQ(output.stdout_text.size(), input.size());
  EXPECT_TRUE(output.status.success());

  EXPECT_FALSE(output.input_error);

  // A child that leaves without reading its input: the write fails with EPIPE, which is
  // reported, and we go on (the program is not ended by SIGPIPE).
  ProcessOutput left = run_ok(shell("exit 0"), input);
  EXPECT_TRUE(left.status.success());
  // The failed write is reported beside the exit status and does not replace it: the child still
  // counts as successful.
  EXPECT_EQ(left.input_error, std::error_code(EPIPE, std::system_category()));
}

TEST(Process, StandardOutputPastTheLimitIsCutAndTheChildEnded) {
  struct Case {
    std::size_t written;
    std::size_t limit;
  };
  // Around the limit, and far past it by a child that would otherwise write without end.
  for (const Case& c : {Case{1000, 1000}, Case{1001, 1000}, Case{0, 0}, Case{1, 0}}) {
    ProcessOptions options = shell("head -c \"$1\" /dev/zero; echo done >&2");
    options.args.push_back(std::to_string(c.written));
    ProcessOutput output = run_ok(options, {}, c.limit);
    // Only output beyond the limit counts as cut. Writing 1000 bytes with a limit of 1000 is
    // complete, 1001 is cut to 1000, and with a limit of 0 a single byte gives empty text marked
    // as cut.
    const bool cut = c.written > c.limit;
    EXPECT_EQ(output.stdout_text.size(), cut ? c.limit : c.written) << c.written;
    EXPECT_EQ(output.stdout_cut, cut) << c.written;
  }
  // exec turns the shell into cat, so the reported SIGKILL is the status of the writing program
  // itself and not of a shell around it.
  ProcessOutput endless = run_ok(shell("exec cat /dev/zero"), {}, 1 << 20);
  EXPECT_EQ(endless.stdout_text.size(), std::size_t{1} << 20);
  EXPECT_TRUE(endless.stdout_cut);
  EXPECT_EQ(endless.status.signal, SIGKILL);
  EXPECT_THAT(testing::child_processes(), IsEmpty());
}

TEST(Process, KillingTheGroupReachesGrandchildrenHoldingThePipes) {
  asio::io_context context;
  // The background sleep inherits the shell's standard output. Killing the shell alone would leave
  // the pipe open, and the read below would last until the sleep ended 30 seconds later.
  ProcessOptions options = shell("sleep 30 & echo started; wait");
  options.new_process_group = true;
  auto spawned = Process::spawn(context.get_executor(), options);
  ASSERT_TRUE(spawned.ok());
  Process& process = *spawned.value();
  auto scenario = [&]() -> asio::awaitable<std::string> {
    std::string seen;
    co_await read_pieces(process.stdout_pipe(), [&](std::string_view piece) {
      seen += piece;
      // Output may arrive in several pieces, so the whole text is compared. The kill goes out only
      // when the line is complete, by which time the sleep has been launched.
      if (seen == "started\n") {
        EXPECT_TRUE(process.kill_group().ok());
      }
    });
    // End of file means the background sleep, which held the pipe too, is gone.
    ExitStatus status = co_await process.wait();
    EXPECT_EQ(status.signal, SIGKILL);
    co_return seen;
  };
  EXPECT_EQ(run_here(context, scenario()), "started\n");
  EXPECT_TRUE(process.kill().ok()) << "a kill after the exit was collected sends nothing";
  EXPECT_THAT(testing::child_processes(), IsEmpty());
}

TEST(Process, TryWaitNeverBlocksAndWaitCanBeCancelled) {
  using namespace asio::experimental::awaitable_operators;
  asio::io_context context;
  // exec makes sleep the direct child, so the SIGTERM sent below ends the sleep and not just a
  // shell.
  auto spawned = Process::spawn(context.get_executor(), shell("exec sleep 30"));
  ASSERT_TRUE(spawned.ok());
  Process& process = *spawned.value();
  ASSERT_TRUE(process.try_wait().ok());
  EXPECT_EQ(process.try_wait().value(), std::nullopt);

  auto wait_or_give_up = [&]() -> asio::awaitable<bool> {
    asio::steady_timer timer(context, 10ms);
    // The operator || finishes with whichever side completes first and cancels the other. Index 0
    // is the wait and index 1 the timer, so false means that the 10 ms ran out and the wait was
    // cancelled.
    auto first = co_await (process.wait() || timer.async_wait(asio::use_awaitable));
    co_return first.index() == 0;
  };
  EXPECT_FALSE(run_here(context, wait_or_give_up()));
  EXPECT_EQ(process.try_wait().value(), std::nullopt) << "a cancelled wait leaves it running";

  ASSERT_TRUE(process.kill(SIGTERM).ok());
  EXPECT_EQ(run_here(context, process.wait()).signal, SIGTERM);
  // The status stays available after wait() has collected it, so a later try_wait still answers
  // with the signal.
  EXPECT_EQ(process.try_wait().value()->signal, SIGTERM);
}

TEST(Process, DroppingAProcessKillsAndReapsIt) {
  asio::io_context context;
  pid_t pid = 0;
  for (bool group : {false, true}) {
    // In the group case the shell leaves one sleep in the background and becomes a second one, so
    // dropping the object has two processes to end.
    ProcessOptions options = shell(group ? "sleep 30 & exec sleep 30" : "exec sleep 30");
    options.new_process_group = group;
    auto spawned = Process::spawn(context.get_executor(), options);
    ASSERT_TRUE(spawned.ok());
    // The owner goes out of scope at the end of each round, so the process must be gone by then.
    // Only the number is kept, for the check after the loop.
    pid = spawned.value()->pid();
  }
  // With WNOHANG a running child would give 0 and an uncollected exit its pid. -1 with ECHILD
  // shows that the exit was already collected.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_THAT(testing::child_processes(), IsEmpty());
}

}  // namespace
}  // namespace qv
